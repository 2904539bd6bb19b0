// The window that hosts the program's one electronic-invoice control. It is
// loaded, hidden, the first time anything refers to it, holds the invoice
// while the header is gathered and the file written, and is shown modally
// only when the file could not be written, opening on the error page.
// Closing it unloads it: the next reference makes a new window and control
// with a new, empty model.
#pragma once

#include "einvoice/vkpFatturaElettronica.h"

#include <QDialog>
#include <functional>
#include <memory>

class vkMultiButton;
class vkpFatturaElettronicaView;

class frmFatturaElettronica : public QDialog
{
    Q_OBJECT
public:
    // The loaded window, loading it (hidden) when there is none.
    static frmFatturaElettronica &Instance();
    static bool IsLoaded();
    // Hides and destroys the loaded window, if any.
    static void Unload();

    ~frmFatturaElettronica() override;

    // The control: the model, its writer and its pages.
    vkpFatturaElettronica &FE() { return *m_fe; }
    vkpFatturaElettronicaView *FEView = nullptr;
    vkMultiButton *cmdFine = nullptr;

    // What the control's CreateXML calls when it wrote no file: the pages
    // filled from the model, then the window shown modally on the page the
    // control chose (the error page). Closing the window during the modal
    // run unloads it once the run has returned, not under the caller's feet.
    void MostraErrori();

    // The modal run of MostraErrori; tests install one that looks at the
    // window instead of waiting for a person. Returns the previous one.
    using ExecHandler = std::function<void(frmFatturaElettronica &)>;
    static ExecHandler SetExecHandler(ExecHandler handler);

public slots:
    void cmdFine_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    frmFatturaElettronica();

    std::unique_ptr<vkpFatturaElettronica> m_fe;
    bool m_modale = false;
    bool m_chiusa = false;
};
