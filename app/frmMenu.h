// The program's main window: the frame that holds every working window, with
// the toolbar of the program's functions, the language list and the change
// of user. It owns the fiscal-printer facade (reg) and the one serial port
// the facade lends to the serial printer drivers (Comm1); its preparation
// finishes the start-up, and closing it closes the program.
#pragma once

#include "fiscal/frmConfiguraRDC.h"
#include "platform/Comm.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

struct AppContext;
class Fiskora;
class Label_Bexa;
class QAction;
class QComboBox;
class CorniceFinestre;
class FinestraPrincipale;
class QMdiSubWindow;
class frmSplash;
class vkMultiButton;

class frmMenu : public QMainWindow, public TitolareFacciata
{
    Q_OBJECT

public:
    // The splash, when given, is the main window's to remove: its
    // preparation shows it again for four seconds and then deletes it.
    explicit frmMenu(AppContext &ctx, frmSplash *splash = nullptr, QWidget *parent = nullptr);
    ~frmMenu() override;

    // The preparation, run once by the start-up: the language list, the
    // company record, the settings-file values, the facade and its serial
    // port; then the window shows, the splash goes after four seconds and
    // the caption is set. It may end the program at once (company data
    // still missing after the company settings).
    void MDIForm_Load();

    // The title in Unicode: a text that is not null becomes the window's own
    // caption; then the title shows "Quindaro - " and the active child's
    // title while that child is maximised, the own caption otherwise.
    void CaptionW(const QString &NewCaption = QString());

    // The texts of this window from the language file; then SetLingua of
    // every other open window that offers one (a public slot or an
    // invokable of that name), skipping those that have none or fail.
    Q_INVOKABLE void SetLingua();

    // The facade in use (null before the preparation creates it) and the
    // serial port lent to the serial drivers.
    Fiskora *reg() const { return m_reg.get(); }
    Comm Comm1;
    // The fiscal-printer set-up window hands every new facade here.
    void SostituisciFacciata(std::unique_ptr<Fiskora> nuova) override;

    // Adds a working window as a child of the frame (it closes with the
    // program, and its closing handler may refuse).
    QMdiSubWindow *AggiungiFinestra(QWidget *finestra);
    // The frame, as the working windows see it.
    FinestraPrincipale &Cornice();

    // The working windows that other parts of the program bring: each
    // registers how its toolbar command opens it (after the right has been
    // granted). A command whose window is not registered shows its button
    // disabled and opens nothing.
    enum class Finestra { NuovoDocumento, ApriDocumento, Clienti, Articoli, Magazzino, Incassi, Statistiche };
    using Apertura = std::function<void(frmMenu &menu)>;
    static void RegistraFinestra(Finestra finestra, Apertura apertura);
    // Every registration gone, as before the start-up wired the windows.
    static void DimenticaFinestre();

    // The window's own caption, as CaptionW keeps it.
    QString tag() const { return m_tag; }
    // True once this window has ended the program (FineImmediata).
    bool Terminato() const { return m_terminato; }

public slots:
    void cbLingua_Click();
    void cmdNuovoDocumento_Click();
    void cmdApriDocumento_Click();
    void cmdClienti_Click();
    void cmdArticoli_Click();
    void cmdMagazzino_Click();
    void cmdIncassi_Click();
    void cmdStatistiche_Click();
    void cmdConfigura_Click();
    void cmdEsci_Click();
    void cmdCambioUtente_Click();
    void mnutest1_Click();
    void reg_Errore(long Numero, const QString &Descrizione);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Toolbar, under the design's names. Label_Bexa1 is the design's
    // Label_Bexa, the caption of the language list.
    QWidget *Picture1 = nullptr;
    vkMultiButton *cmdNuovoDocumento = nullptr;
    vkMultiButton *cmdApriDocumento = nullptr;
    vkMultiButton *cmdClienti = nullptr;
    vkMultiButton *cmdArticoli = nullptr;
    vkMultiButton *cmdMagazzino = nullptr;
    vkMultiButton *cmdIncassi = nullptr;
    vkMultiButton *cmdStatistiche = nullptr;
    vkMultiButton *cmdConfigura = nullptr;
    vkMultiButton *cmdEsci = nullptr;
    vkMultiButton *cmdCambioUtente = nullptr;
    Label_Bexa *Label_Bexa1 = nullptr;
    QComboBox *cbLingua = nullptr;
    QAction *mnutest1 = nullptr;

    void creaControlli();
    void preparazione();
    void riempiLingue();
    bool leggiAzienda();
    void leggiImpostazioni();
    void apriFinestra(Finestra finestra, const char *permesso);
    bool permesso(const char *nome);
    void applicaTesti();
    void aggiornaComandi();
    void MDIForm_Resize();
    // Unloads the child windows in the order of the window list until one
    // refuses (AnnullaUscita). True when every child closed.
    bool chiudiFinestre();
    bool MDIForm_QueryUnload();
    void MDIForm_Unload();

    AppContext &m_ctx;
    QPointer<frmSplash> m_splash;
    CorniceFinestre *m_mdi = nullptr;
    std::unique_ptr<Fiskora> m_reg;
    QString m_tag;
    int m_linguaCorrente = -1;
    bool m_inChiusura = false;
    // Set when this window ended the program at once (the preparation stops).
    bool m_terminato = false;
};
