// The electronic invoice of an issue: the control that holds the model, has
// it validated and writes its file with the next progressive, together with
// the two windows it may need, the one that shows it when a run wrote no
// file and the data dialog that asks the user for what the header lacks.
// Issuing holds one and hands it to the header gathering; nothing else
// reaches the model.
#pragma once

#include "einvoice/vkpFatturaElettronica.h"

#include <QPointer>
#include <functional>
#include <memory>

class frmDatoFe;
class frmFatturaElettronica;

class FatturaElettronica
{
public:
    // `dati`: the data folder, as the control takes it.
    explicit FatturaElettronica(const QString &dati = QString());
    ~FatturaElettronica();
    FatturaElettronica(const FatturaElettronica &) = delete;
    FatturaElettronica &operator=(const FatturaElettronica &) = delete;

    // The control. Closing its window ends the invoice: from then on this is
    // a new control with a new, empty model.
    vkpFatturaElettronica &FE() { return *m_fe; }

    // The window showing the control, made (hidden) when there is none. A
    // CreateXML that writes no file fills it and shows it modally; closing
    // it during that run ends the invoice once the run has returned.
    frmFatturaElettronica &Finestra();
    bool FinestraCaricata() const { return !m_finestra.isNull(); }
    // Hides and discards the window, and the invoice with it.
    void ScaricaFinestra();

    // The modal run of the window; tests install one that looks at the
    // window instead of waiting for a person. Returns the previous one.
    using ExecHandler = std::function<void(frmFatturaElettronica &)>;
    ExecHandler SetExecHandler(ExecHandler handler);

    // The data dialog, made when there is none. It stays between uses until
    // it is discarded, keeping what a use does not set (the kind of order);
    // its close box discards it at once.
    frmDatoFe &DatoFe();
    bool DatoFeCaricato() const { return !m_datoFe.isNull(); }
    void ScaricaDatoFe();

private:
    void nuovoControllo();
    void mostraErrori();

    QString m_dati;
    std::unique_ptr<vkpFatturaElettronica> m_fe;
    QPointer<frmFatturaElettronica> m_finestra;
    QPointer<frmDatoFe> m_datoFe;
    ExecHandler m_exec;
    bool m_modale = false;
    bool m_chiusa = false;
};
