// The main window.
#include "app/frmMenu.h"

#include "app/modStartup.h"
#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modUpgrade.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"
#include "settings/ConfiguraAzienda.h"
#include "settings/frmConfigura.h"
#include "shell/CompattaDatabase.h"
#include "shell/FinestraPrincipale.h"
#include "shell/ModIni.h"
#include "shell/UniStrings.h"
#include "shell/clsLogFile.h"
#include "shell/frmLogin.h"
#include "shell/frmSplash.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace {

// The look of the toolbar buttons.
constexpr int kColoreSfondoPulsanti = 15790320;   // RGB 240, 240, 240
constexpr int kNero = 0;

// The toolbar strip and the smallest frame in the normal state, in twips.
// Where the frame is too narrow for the commands and the right-hand group
// side by side, the group moves down to a second strip of the same height.
constexpr int kAltezzaBarra = 1015;
constexpr int kLarghezzaMinima = 12450;
constexpr int kAltezzaMinima = 6000;
// The normal size: every toolbar button clear of the right-hand group.
constexpr int kLarghezzaBarra = 15000;
constexpr int kAltezzaNormale = 9000;
// Gaps of the right-hand group, in twips; the language gap is also the least
// room between the last command and the group.
constexpr int kMargineDestro = 300;
constexpr int kSpazioLingua = 100;
// Tops of the right-hand group within its strip, in twips.
constexpr int kAltoEsci = 0;
constexpr int kAltoEtichettaLingua = 0;
constexpr int kAltoLingua = 300;
constexpr int kAltoCambioUtente = 660;
// The commands stand 1440 twips apart; each is as wide as its step, so
// neighbours touch without covering each other's edge.
constexpr int kPassoComandi = 1440;

constexpr double kSecondiSplash = 4.0;
constexpr double kSecondiGiorno = 86400.0;

// Facade errors the handler tells apart.
constexpr long kRegistratoreNonSupportato = -2147221503;   // &H80040001

const char *kLuogoUnload = " in Quindaro.frmMenu.MDIForm_Unload";

const char *kTestoNonSupportato = "Registratore non supportato";

std::map<frmMenu::Finestra, frmMenu::Apertura> &aperture()
{
    static std::map<frmMenu::Finestra, frmMenu::Apertura> m;
    return m;
}

// VB's Str of a number: a blank stands where the sign of a negative would.
QString numeroConSegno(long n)
{
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

// The leading number of a settings value as a whole number, rounded half to
// even as the conversion to a 32-bit integer does.
qint32 interoDa(const QString &testo)
{
    const double v = std::nearbyint(ValEcr(testo));
    if (v < double(std::numeric_limits<qint32>::min()) || v > double(std::numeric_limits<qint32>::max()))
        throw AppError(Errori::kOverflow);
    return qint32(v);
}

// A toolbar command: the flat 32-bit look on a light face, in the design's face.
vkMultiButton *pulsante(QWidget *parent, const char *nome, const char *testo, int left, int top, int width,
                        int height)
{
    auto *b = Pulsante(parent, nome, Twips(left, top, width, height), QString::fromUtf8(testo),
                       AspettoPulsante::Windows32bit, CarattereDesign());
    b->setColorScheme(int(vkMultiButton::ColorTypes::UseWindows));
    b->setBackColor(kColoreSfondoPulsanti);
    b->setForeColor(kNero);
    b->setShowFocusRect(true);
    return b;
}

QIcon iconaProgramma()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 64), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 2, 18, 28), 2, 2);
    p.setPen(QPen(QColor(120, 140, 150), 2));
    for (int y = 8; y <= 24; y += 5)
        p.drawLine(11, y, 21, y);
    p.end();
    return QIcon(pm);
}

} // namespace

void frmMenu::RegistraFinestra(Finestra finestra, Apertura apertura)
{
    if (apertura)
        aperture()[finestra] = std::move(apertura);
    else
        aperture().erase(finestra);
}

void frmMenu::DimenticaFinestre()
{
    aperture().clear();
}

frmMenu::frmMenu(AppContext &ctx, frmSplash *splash, QWidget *parent)
    : QMainWindow(parent), m_ctx(ctx), m_splash(splash)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowIcon(iconaProgramma());
    setMinimumSize(Pixel(kLarghezzaMinima), Pixel(kAltezzaMinima));
    // The frame opens maximised; its normal size, used when it is restored
    // (or where nothing maximises it), holds the whole toolbar.
    resize(Pixel(kLarghezzaBarra), Pixel(kAltezzaNormale));
    creaControlli();
    StatoFiscale(m_ctx).Comm1 = &Comm1;
    aggiornaComandi();
}

frmMenu::~frmMenu()
{
    if (m_ctx.reg == m_reg.get())
        m_ctx.reg = nullptr;
    EcrState &ecr = StatoFiscale(m_ctx);
    if (ecr.reg == m_reg.get())
        ecr.reg = nullptr;
    if (ecr.Comm1 == &Comm1)
        ecr.Comm1 = nullptr;
    delete m_splash.data();
}

void frmMenu::creaControlli()
{
    auto *centro = new QWidget(this);
    auto *layout = new QVBoxLayout(centro);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Picture1 = new QWidget(centro);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(Pixel(kAltezzaBarra));
    Picture1->setAutoFillBackground(true);
    layout->addWidget(Picture1);

    m_mdi = new CorniceFinestre(centro);
    m_mdi->SuCaption = [this](const QString &caption) { CaptionW(caption); };
    m_mdi->SuNuovoDocumento = [this] { apriFinestra(Finestra::NuovoDocumento, "NUOVODOCUMENTO"); };
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    layout->addWidget(m_mdi, 1);
    setCentralWidget(centro);

    constexpr int passo = kPassoComandi;
    cmdNuovoDocumento = pulsante(Picture1, "cmdNuovoDocumento", "nuovo documento", 0, 0, passo, 975);
    cmdApriDocumento = pulsante(Picture1, "cmdApriDocumento", "apri documento", passo, 0, passo, 975);
    cmdClienti = pulsante(Picture1, "cmdClienti", "anagrafica clienti", 2 * passo, 0, passo, 975);
    cmdArticoli = pulsante(Picture1, "cmdArticoli", "articoli", 3 * passo, 0, passo, 975);
    cmdMagazzino = pulsante(Picture1, "cmdMagazzino", "magazzino", 4 * passo, 0, passo, 975);
    cmdIncassi = pulsante(Picture1, "cmdIncassi", "incassi", 5 * passo, 0, passo, 975);
    cmdStatistiche = pulsante(Picture1, "cmdStatistiche", "statistiche", 6 * passo, 0, passo, 975);
    cmdConfigura = pulsante(Picture1, "cmdConfigura", "configurazione", 7 * passo, 0, passo, 975);
    cmdEsci = pulsante(Picture1, "cmdEsci", "fine lavoro", 13680, kAltoEsci, 1035, 975);
    cmdCambioUtente = pulsante(Picture1, "cmdCambioUtente", "c.u.", 12060, kAltoCambioUtente, 1575, 315);

    Label_Bexa1 = Etichetta(Picture1, "Label_Bexa", Twips(12120, kAltoEtichettaLingua, 1395, 255),
                            QStringLiteral("lng"));
    Label_Bexa1->setFont(Carattere("Arial", 9));
    Label_Bexa1->setForeColor(kNero);
    Label_Bexa1->setTransparent(false);

    cbLingua = Lista(Picture1, "cbLingua", Twips(12120, kAltoLingua, 1515, 315), false);

    // The hidden test command: its menu is never shown, its key works.
    mnutest1 = new QAction(QStringLiteral("prova"), this);
    mnutest1->setObjectName(QStringLiteral("mnutest1"));
    mnutest1->setShortcut(QKeySequence(Qt::Key_F2));
    mnutest1->setShortcutContext(Qt::WindowShortcut);
    addAction(mnutest1);

    connect(cmdNuovoDocumento, &vkMultiButton::Click, this, &frmMenu::cmdNuovoDocumento_Click);
    connect(cmdApriDocumento, &vkMultiButton::Click, this, &frmMenu::cmdApriDocumento_Click);
    connect(cmdClienti, &vkMultiButton::Click, this, &frmMenu::cmdClienti_Click);
    connect(cmdArticoli, &vkMultiButton::Click, this, &frmMenu::cmdArticoli_Click);
    connect(cmdMagazzino, &vkMultiButton::Click, this, &frmMenu::cmdMagazzino_Click);
    connect(cmdIncassi, &vkMultiButton::Click, this, &frmMenu::cmdIncassi_Click);
    connect(cmdStatistiche, &vkMultiButton::Click, this, &frmMenu::cmdStatistiche_Click);
    connect(cmdConfigura, &vkMultiButton::Click, this, &frmMenu::cmdConfigura_Click);
    connect(cmdEsci, &vkMultiButton::Click, this, &frmMenu::cmdEsci_Click);
    connect(cmdCambioUtente, &vkMultiButton::Click, this, &frmMenu::cmdCambioUtente_Click);
    connect(cbLingua, qOverload<int>(&QComboBox::activated), this, [this](int) { cbLingua_Click(); });
    connect(mnutest1, &QAction::triggered, this, &frmMenu::mnutest1_Click);
    // A maximised child shows its title in the frame's; activating another
    // child changes which one that is.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { CaptionW(); });

    MDIForm_Resize();
}

// The commands whose windows come with other parts of the program stay
// disabled until those windows are registered.
void frmMenu::aggiornaComandi()
{
    const std::pair<vkMultiButton *, Finestra> comandi[] = {
        {cmdNuovoDocumento, Finestra::NuovoDocumento}, {cmdApriDocumento, Finestra::ApriDocumento},
        {cmdClienti, Finestra::Clienti},               {cmdArticoli, Finestra::Articoli},
        {cmdMagazzino, Finestra::Magazzino},           {cmdIncassi, Finestra::Incassi},
        {cmdStatistiche, Finestra::Statistiche},
    };
    for (const auto &c : comandi)
        c.first->setEnabled(aperture().count(c.second) > 0);
}

QMdiSubWindow *frmMenu::AggiungiFinestra(QWidget *finestra)
{
    return m_mdi->AggiungiFinestra(finestra);
}

FinestraPrincipale &frmMenu::Cornice()
{
    return *m_mdi;
}

// --- Preparation -------------------------------------------------------------

void frmMenu::MDIForm_Load()
{
    aggiornaComandi();
    Riporta(u"MDIForm_Load", u"frmMenu", [&] { preparazione(); });
    if (m_terminato)
        return;
    // After an error the window still opens, without the splash: a splash
    // left in front of it would cover the program until it ends.
    if (!isVisible())
        showMaximized();
    if (m_splash) {
        delete m_splash.data();
        m_splash.clear();
    }
}

void frmMenu::preparazione()
{
    // 1-5: an error here stops the preparation.
    if (m_splash) {
        m_splash->MostraVersione();
        m_splash->show();
    }
    riempiLingue();
    appClock().processPending();
    InitIni(m_ctx.PercorsoDati);
    if (!leggiAzienda())
        return;

    // 6-14: every step runs; the last error is reported at the end.
    std::optional<AppError> ultimo;
    auto passo = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const AppError &e) {
            ultimo = e;
        } catch (const std::exception &e) {
            ultimo = AppError(AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()));
        }
    };
    passo([&] { leggiImpostazioni(); });
    passo([&] { SostituisciFacciata(std::make_unique<Fiskora>(m_ctx)); });

    // The port is opened while the set-up window may be shown: an error there
    // stops the preparation. Cancelling the set-up goes on without a printer.
    frmConfiguraRDC::ApriPortaAllAvvio(m_ctx, *this, Comm1, this);

    const EcrState &ecr = StatoFiscale(m_ctx);
    // The order matters: the facade refuses a model needing a port before
    // ComPort is set.
    passo([&] { if (m_reg) m_reg->setComPort(ecr.EcrPortaCom); });
    passo([&] { if (m_reg) m_reg->f_silent = false; });
    passo([&] { if (m_reg) m_reg->setModelloRegistratore(ecr.EcrModello); });
    passo([&] { showMaximized(); });

    passo([&] {
        if (!m_splash)
            return;
        m_splash->show();
        m_splash->raise();
        const double inizio = appClock().secondsSinceMidnight();
        for (;;) {
            double trascorsi = appClock().secondsSinceMidnight() - inizio;
            if (trascorsi < 0)
                trascorsi += kSecondiGiorno;
            if (trascorsi >= kSecondiSplash || !m_splash)
                break;
            appClock().wait(50);
        }
    });
    passo([&] {
        delete m_splash.data();
        m_splash.clear();
    });
    passo([&] {
        const QString titolo = QStringLiteral("Quindaro - ver. %1.%2.%3")
                                   .arg(VersioneProgramma::kMajor)
                                   .arg(VersioneProgramma::kMinor)
                                   .arg(VersioneProgramma::kRevision);
        setWindowTitle(titolo);
        CaptionW(titolo);
    });
    if (ultimo)
        ShowError(*ultimo, Luogo(u"MDIForm_Load", u"frmMenu"));
}

void frmMenu::riempiLingue()
{
    const QString scelta = GetSetting(QStringLiteral("Quindaro"), QStringLiteral("CONFIG"), QStringLiteral("LINGUA"),
                                      QStringLiteral("ITALIANO"));
    QSignalBlocker blocco(cbLingua);
    cbLingua->clear();
    int scelto = -1;
    for (const QString &lingua : ElencoLingue()) {
        cbLingua->addItem(lingua);
        if (scelto < 0 && lingua.toUpper() == scelta)
            scelto = cbLingua->count() - 1;
    }
    cbLingua->setCurrentIndex(scelto);
    m_linguaCorrente = scelto;
    if (scelto >= 0)
        cbLingua_Click();
}

// The company record into the globals. False when the preparation must stop
// (the program has been ended).
bool frmMenu::leggiAzienda()
{
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM CONFIGURAZIONE")))
        return true;
    const bool vuota = rs.Eof();
    rs.close();
    if (vuota) {
        cmdConfigura_Click();
        return !m_terminato;
    }
    CaricaDatiAzienda(m_ctx);
    return true;
}

void frmMenu::leggiImpostazioni()
{
    const QString fileDati = m_ctx.PercorsoDati + QLatin1String(kFileIniApplicazione);
    const QString fileProgramma = QDir(AppPaths::programFolder()).filePath(QLatin1String(kFileIniApplicazione));
    const QString config = QStringLiteral("CONFIG");

    m_ctx.Formati.FormatoImponibili = GetIniFile(QStringLiteral("FORMATOIMPONIBILI"), m_ctx.Formati.FormatoImponibili, fileDati, config);
    m_ctx.Formati.FormatoQuantita = GetIniFile(QStringLiteral("FORMATOQUANTITA"), m_ctx.Formati.FormatoQuantita, fileDati, config);
    m_ctx.Proposte.DefaultMezzo = interoDa(GetIniFile(QStringLiteral("DEFAULTMEZZO"), QStringLiteral("1"), fileDati, config));
    m_ctx.Proposte.DefaultDescMezzo = GetIniFile(QStringLiteral("DEFAULTDESCMEZZO"), QStringLiteral("contante"), fileDati, config);
    const QString documento = GetIniFile(QStringLiteral("DOCUMENTODEFAULT"), QStringLiteral("S"), fileProgramma, config);
    const QString pagato = GetIniFile(QStringLiteral("DEFAULTPAGATO"),
                                      documento == QLatin1String("S") ? QStringLiteral("1") : QStringLiteral("0"),
                                      fileDati, config);
    m_ctx.Proposte.DefaultPagato = ValEcr(pagato) != 0;
}

// --- Facade ---------------------------------------------------------------------

void frmMenu::SostituisciFacciata(std::unique_ptr<Fiskora> nuova)
{
    std::unique_ptr<Fiskora> vecchia = std::move(m_reg);
    m_reg = std::move(nuova);
    m_ctx.reg = m_reg.get();
    StatoFiscale(m_ctx).reg = m_reg.get();
    if (m_reg)
        connect(m_reg.get(), &Fiskora::Errore, this, &frmMenu::reg_Errore, Qt::DirectConnection);
    if (vecchia)
        disconnect(vecchia.get(), nullptr, this, nullptr);
}

void frmMenu::reg_Errore(long Numero, const QString &Descrizione)
{
    if (Numero == ErroreEcr::kTimeOut)
        return;
    if (Numero == kRegistratoreNonSupportato) {
        const QString riga = QStringLiteral("Errore ") + QLatin1String(kTestoNonSupportato) + QStringLiteral(" -")
                             + numeroConSegno(StatoFiscale(m_ctx).EcrModello);
        if (m_ctx.LogFile)
            m_ctx.LogFile->WriteLine(riga, false, false);
        MsgBoxW(QLatin1String(kTestoNonSupportato), MsgBoxStyle::kOk, ProgramTitle());
        // The next start then has no printer model.
        SaveSetting(QLatin1String(kAppName), QLatin1String(kSezioneEcr), QStringLiteral("MODEL"), QStringLiteral("0"));
        return;
    }
    const QString testo = QStringLiteral("Errore ") + numeroConSegno(Numero) + QStringLiteral(" - ") + Descrizione;
    if (m_ctx.LogFile)
        m_ctx.LogFile->WriteLine(testo, false, false);
    MsgBoxW(testo, MsgBoxStyle::kOk | MsgBoxStyle::kSystemModal, ProgramTitle());
}

// --- Texts and title --------------------------------------------------------------

void frmMenu::applicaTesti()
{
    const std::pair<vkMultiButton *, const char *> pulsanti[] = {
        {cmdNuovoDocumento, "nuovodocumento"}, {cmdApriDocumento, "apridocumento"}, {cmdClienti, "clienti"},
        {cmdArticoli, "articoli"},             {cmdMagazzino, "magazzino"},         {cmdIncassi, "incassi"},
        {cmdStatistiche, "statistiche"},       {cmdConfigura, "configura"},         {cmdEsci, "finelavoro"},
        {cmdCambioUtente, "cambioutente"},
    };
    for (const auto &p : pulsanti)
        p.first->setCaption(Traduci(QLatin1String(p.second)));
    Label_Bexa1->setText(Traduci(QStringLiteral("LINGUA")));
}

void frmMenu::SetLingua()
{
    applicaTesti();
    QList<QWidget *> finestre;
    for (QMdiSubWindow *s : m_mdi->subWindowList())
        if (s->widget())
            finestre << s->widget();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && !finestre.contains(w))
            finestre << w;
    for (QWidget *w : finestre) {
        if (w->metaObject()->indexOfMethod("SetLingua()") < 0)
            continue;
        try {
            QMetaObject::invokeMethod(w, "SetLingua", Qt::DirectConnection);
        } catch (...) {
            // A window whose texts cannot be set keeps the old ones.
        }
    }
}

void frmMenu::cbLingua_Click()
{
    const int indice = cbLingua->currentIndex();
    if (indice < 0)
        return;
    const QString lingua = cbLingua->itemText(indice);
    // The new file is written beside language.dat and renamed over it, so a
    // failed copy leaves the language in use, never a program without one.
    if (!CopiaLingua(lingua)) {
        QSignalBlocker blocco(cbLingua);
        cbLingua->setCurrentIndex(m_linguaCorrente);
        ShowError(Errori::kAccessoFile, TestoErrore(Errori::kAccessoFile) + QStringLiteral(": ") + lingua + QStringLiteral(".dat"),
                  Luogo(u"cbLingua_Click", u"frmMenu"));
        return;
    }
    m_linguaCorrente = indice;
    Riporta(u"cbLingua_Click", u"frmMenu", [&] { SetLingua(); });
    SaveSetting(QStringLiteral("Quindaro"), QStringLiteral("CONFIG"), QStringLiteral("LINGUA"), lingua.toUpper());
}

void frmMenu::CaptionW(const QString &NewCaption)
{
    if (!NewCaption.isNull())
        m_tag = NewCaption;
    QMdiSubWindow *attiva = m_mdi->activeSubWindow();
    if (attiva && attiva->isMaximized()) {
        QWidget *figlio = attiva->widget() ? attiva->widget() : attiva;
        SetCaptionW(this, QStringLiteral("Quindaro - ") + GetCaptionW(figlio));
    } else {
        SetCaptionW(this, m_tag);
    }
}

// --- Toolbar commands ----------------------------------------------------------------

bool frmMenu::permesso(const char *nome)
{
    const std::optional<bool> ha = LeggiPermesso(m_ctx, QLatin1String(nome));
    if (ha.value_or(false))
        return true;
    // Rights that could not be read are no refusal: the error was told.
    if (ha)
        MsgBoxW(Traduci(QStringLiteral("MANCAPERMESSO")), MsgBoxStyle::kOk, ProgramTitle());
    return false;
}

void frmMenu::apriFinestra(Finestra finestra, const char *nomePermesso)
{
    // The place names the command by the right it asks for.
    Riporta(QString::fromLatin1(nomePermesso), u"frmMenu", [&] {
        if (!permesso(nomePermesso))
            return;
        auto it = aperture().find(finestra);
        if (it != aperture().end())
            it->second(*this);
    });
}

void frmMenu::cmdNuovoDocumento_Click() { apriFinestra(Finestra::NuovoDocumento, "NUOVODOCUMENTO"); }
void frmMenu::cmdApriDocumento_Click() { apriFinestra(Finestra::ApriDocumento, "APRIDOCUMENTO"); }
void frmMenu::cmdClienti_Click() { apriFinestra(Finestra::Clienti, "CLIENTI"); }
void frmMenu::cmdArticoli_Click() { apriFinestra(Finestra::Articoli, "ARTICOLI"); }
void frmMenu::cmdMagazzino_Click() { apriFinestra(Finestra::Magazzino, "MAGAZZINO"); }
void frmMenu::cmdIncassi_Click() { apriFinestra(Finestra::Incassi, "INCASSI"); }
void frmMenu::cmdStatistiche_Click() { apriFinestra(Finestra::Statistiche, "STATISTICHE"); }

void frmMenu::cmdConfigura_Click()
{
    Riporta(u"cmdConfigura_Click", u"frmMenu", [&] {
        if (!permesso("CONFIGURA"))
            return;
        {
            frmConfigura dlg(m_ctx, this, this);
            dlg.exec();
        }
        if (m_ctx.Azienda.Nome.isEmpty() || (m_ctx.Azienda.PartitaIva.isEmpty() && m_ctx.Azienda.CodFiscale.isEmpty())) {
            MsgBoxW(Traduci(QStringLiteral("INSERIRENOMEEPARTITAIVA")), MsgBoxStyle::kOk, ProgramTitle());
            m_terminato = true;
            FineImmediata(CodiceUscita::kRifiuto);
            return;
        }
    });
}

void frmMenu::cmdEsci_Click()
{
    close();
}

void frmMenu::cmdCambioUtente_Click()
{
    // The windows of the user who leaves close first, each asking about its
    // unsaved changes; one that stays open keeps the old user logged in.
    if (!chiudiFinestre())
        return;
    QString esito;
    {
        frmLogin dlg(m_ctx, this);
        dlg.exec();
        esito = dlg.tag();
    }
    if (esito != QLatin1String("OK"))
        close();
}

void frmMenu::mnutest1_Click()
{
    QApplication::beep();
}

// --- Resizing ----------------------------------------------------------------------------

void frmMenu::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    MDIForm_Resize();
}

void frmMenu::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        MDIForm_Resize();
}

void frmMenu::MDIForm_Resize()
{
    if (isMinimized())
        return;
    if (!isMaximized() && !isFullScreen() && isVisible()
        && (width() < Pixel(kLarghezzaMinima) || height() < Pixel(kAltezzaMinima)))
        resize(std::max(width(), Pixel(kLarghezzaMinima)), std::max(height(), Pixel(kAltezzaMinima)));
    const int larghezza = width();
    const int xEsci = larghezza - cmdEsci->width() - Pixel(kMargineDestro);
    const int xLingua = xEsci - cbLingua->width() - Pixel(kSpazioLingua);
    // The group keeps to the right-hand edge; when that would put it over the
    // commands, it goes down to a second strip rather than cover them.
    int fineComandi = 0;
    for (const vkMultiButton *b : {cmdNuovoDocumento, cmdApriDocumento, cmdClienti, cmdArticoli, cmdMagazzino,
                                   cmdIncassi, cmdStatistiche, cmdConfigura})
        fineComandi = std::max(fineComandi, b->x() + b->width());
    const int sotto = xLingua < fineComandi + Pixel(kSpazioLingua) ? Pixel(kAltezzaBarra) : 0;
    Picture1->setFixedHeight(Pixel(kAltezzaBarra) + sotto);
    cmdEsci->move(xEsci, sotto + Pixel(kAltoEsci));
    cbLingua->move(xLingua, sotto + Pixel(kAltoLingua));
    Label_Bexa1->move(xLingua, sotto + Pixel(kAltoEtichettaLingua));
    cmdCambioUtente->move(xLingua, sotto + Pixel(kAltoCambioUtente));
}

// --- Closing ------------------------------------------------------------------------------

bool frmMenu::chiudiFinestre()
{
    m_ctx.AnnullaUscita = false;
    for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        bool chiusa = true;
        try {
            chiusa = s->close();
        } catch (...) {
            // A window that fails while closing does not hold up the others.
        }
        // A window refuses by setting AnnullaUscita; one that simply keeps
        // its close event refused counts the same.
        if (m_ctx.AnnullaUscita || !chiusa) {
            m_ctx.AnnullaUscita = true;
            return false;
        }
    }
    return true;
}

bool frmMenu::MDIForm_QueryUnload()
{
    return !chiudiFinestre();
}

void frmMenu::MDIForm_Unload()
{
    RiportaIn(QLatin1String(kLuogoUnload), [&] {
        {
            // The hourglass goes before anything is reported.
            MouseBusy();
            const auto clessidra = qScopeGuard([] { MouseNormal(); });
            ChiudiDatabase(m_ctx);
        }
        m_terminato = true;
        FineImmediata(CodiceUscita::kNormale);
    });
}

void frmMenu::closeEvent(QCloseEvent *event)
{
    // A second request while the windows are being asked (the session ending
    // during a question) waits for the first.
    if (m_inChiusura) {
        event->ignore();
        return;
    }
    m_inChiusura = true;
    if (MDIForm_QueryUnload()) {
        m_inChiusura = false;
        event->ignore();
        return;
    }
    // From here the window closes whatever the shutdown meets: it is never
    // asked twice.
    event->accept();
    MDIForm_Unload();
}
