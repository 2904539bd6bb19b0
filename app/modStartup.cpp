// The program's start-up sequence.
#include "app/modStartup.h"

#include "app/frmMenu.h"
#include "cash/frmIncassi.h"
#include "cash/frmStatistiche.h"
#include "data/modAdoCommon.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/ScontrinoDocumento.h"
#include "documents/frmCercaDocumenti.h"
#include "documents/frmFatturazione.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modPaesi.h"
#include "data/modUpgrade.h"
#include "einvoice/CheckErrorsFE.h"
#include "einvoice/FEGlobal.h"
#include "fiscal/modFiskora.h"
#include "lists/LettoriOrigine.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/LockFile.h"
#include "platform/MsgBox.h"
#include "registers/frmAddBarcode.h"
#include "registers/frmArticoli.h"
#include "registers/frmClienti.h"
#include "shell/FinestraPrincipale.h"
#include "stock/frmMagazzino.h"
#include "reports/InstallaTemplate.h"
#include "settings/ConfiguraDefault.h"
#include "shell/CompattaDatabase.h"
#include "shell/ConnessioneDati.h"
#include "shell/ModIni.h"
#include "shell/Sound.h"
#include "shell/clsLogFile.h"
#include "shell/frmLogin.h"
#include "shell/frmPrimaPassword.h"
#include "shell/frmSplash.h"
#include "shell/modUtenti.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPointer>
#include <cstdio>
#include <cstdlib>

namespace {

// The SQLite header: its first 16 bytes, and the big-endian application id
// at offset 68 of its 100 bytes.
constexpr char kIntestazioneSqlite[] = "SQLite format 3";
constexpr int kLunghezzaIntestazione = 100;
constexpr int kPosizioneApplicationId = 68;

FineImmediataHook &fineHook()
{
    static FineImmediataHook h;
    return h;
}

QString &passo()
{
    static QString p;
    return p;
}

// The program's shared log, alive for the whole run.
std::unique_ptr<clsLogFile> &logCondiviso()
{
    static std::unique_ptr<clsLogFile> l;
    return l;
}

// Set in the environment of a supervising process (the start-up tests, the
// start-up benchmark): the main window's preparation runs on a clock whose
// waits take no real time, so the splash's hold passes at once. The real
// clock is back as soon as the main window is up.
constexpr char kVariabileOrologio[] = "QUINDARO_MANUAL_CLOCK";

class OrologioDiProva
{
public:
    OrologioDiProva()
    {
        if (!qEnvironmentVariableIsSet(kVariabileOrologio))
            return;
        m_prima = &appClock();
        m_orologio = std::make_unique<ManualClock>(QDateTime::currentDateTime());
        setAppClock(m_orologio.get());
    }
    ~OrologioDiProva()
    {
        if (m_orologio)
            setAppClock(m_prima);
    }
    OrologioDiProva(const OrologioDiProva &) = delete;
    OrologioDiProva &operator=(const OrologioDiProva &) = delete;

private:
    Clock *m_prima = nullptr;
    std::unique_ptr<ManualClock> m_orologio;
};

bool fileEsiste(const QString &path)
{
    return QFileInfo(path).isFile();
}

// The data folder's file of the given name, in any letter case.
QString fileDati(const QString &cartella, const char *nome)
{
    return AppPaths::findFile(cartella, QLatin1String(nome));
}

} // namespace

void FineImmediata(int codice)
{
    if (fineHook()) {
        fineHook()(codice);
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(codice);
}

void SetFineImmediata(FineImmediataHook hook)
{
    fineHook() = std::move(hook);
}

QString PassoAvvio()
{
    return passo();
}

QString CartellaDatiDaRiga(const QString &rigaComando)
{
    QString cartella = TrimBlanks(rigaComando);
    if (cartella.isEmpty())
        cartella = AppPaths::programFolder();
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return cartella;
}

FirmaDatabase VerificaFirmaDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(Errori::kAccessoFile);
    const QByteArray testa = f.read(kLunghezzaIntestazione);
    if (f.error() != QFileDevice::NoError)
        throw AppError(Errori::kAccessoFile);
    f.close();
    if (testa.size() < kLunghezzaIntestazione)
        return FirmaDatabase::NonValida;
    // The header text with its terminating zero: 16 bytes.
    if (testa.left(int(sizeof kIntestazioneSqlite)) != QByteArray(kIntestazioneSqlite, int(sizeof kIntestazioneSqlite)))
        return FirmaDatabase::NonValida;
    const auto byte = [&](int i) { return quint32(quint8(testa.at(kPosizioneApplicationId + i))); };
    const quint32 id = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    return qint32(id) == kApplicationIdQuindaro ? FirmaDatabase::Valida : FirmaDatabase::NonValida;
}

// The working windows the toolbar opens once the right is granted: one
// customer window, brought forward when it is open already.
void CollegaServizi()
{
    frmAddBarcode::Collega();
    CheckErrorsFE::Install();
    RegistraLettoriOrigine();
    SetPlayWave([](const QString &path, bool async) { PlayWave(path, async); });
}

// A document window takes three quarters of the main window, never less
// than its frame needs to show the whole window with its title bar.
static void DimensionaDocumento(frmMenu &menu, QMdiSubWindow *cornice)
{
    const QSize minimo = cornice->minimumSizeHint();
    cornice->resize(std::max(menu.width() / 4 * 3, minimo.width()), std::max(menu.height() / 4 * 3, minimo.height()));
}

void CollegaFinestre(AppContext &ctx)
{
    // The one customer window, three quarters of the main window's size.
    frmMenu::RegistraFinestra(frmMenu::Finestra::Clienti, [&ctx](frmMenu &menu) {
        MostraUnica<frmClienti>(
            menu.Cornice(), Presentazione::Normale, [&ctx] { return new frmClienti(ctx); },
            [&menu](QMdiSubWindow *s) { s->resize(menu.width() / 4 * 3, menu.height() / 4 * 3); });
    });
    frmMenu::RegistraFinestra(frmMenu::Finestra::Articoli,
                              [&ctx](frmMenu &menu) { frmArticoli::Mostra(ctx, menu.Cornice()); });
    // The one warehouse window, maximised.
    frmMenu::RegistraFinestra(frmMenu::Finestra::Magazzino,
                              [&ctx](frmMenu &menu) { frmMagazzino::Mostra(ctx, menu.Cornice()); });
    // A fresh document window for every new document, three quarters of
    // the main window's size.
    frmMenu::RegistraFinestra(frmMenu::Finestra::NuovoDocumento, [&ctx](frmMenu &menu) {
        auto *f = new frmFatturazione(ctx);
        f->setAttribute(Qt::WA_DeleteOnClose);
        DimensionaDocumento(menu, menu.AggiungiFinestra(f));
        f->NuovoDocumento(false);
        f->Mostra();
    });
    // A stored document: chosen in the search dialog, then loaded into a
    // fresh document window sized as a new one.
    frmMenu::RegistraFinestra(frmMenu::Finestra::ApriDocumento, [&ctx](frmMenu &menu) {
        qint64 id = 0;
        {
            frmCercaDocumenti cerca(ctx, &menu);
            cerca.exec();
            id = cerca.tag().toLongLong();
        }
        if (id <= 0)
            return;
        auto *f = new frmFatturazione(ctx);
        f->setAttribute(Qt::WA_DeleteOnClose);
        DimensionaDocumento(menu, menu.AggiungiFinestra(f));
        f->Mostra();
        f->LoadingData = true;
        f->ApriDocumento(id, false);
    });
    // The day's takings and the statistics: one instance each, maximised in
    // the frame; a second opening brings the open one forward.
    frmMenu::RegistraFinestra(frmMenu::Finestra::Incassi, [&ctx](frmMenu &menu) {
        frmIncassi::Mostra(ctx, menu.Cornice());
    });
    frmMenu::RegistraFinestra(frmMenu::Finestra::Statistiche, [&ctx](frmMenu &menu) {
        frmStatistiche::Mostra(ctx, menu.Cornice());
    });
}

EsitoAvvio Main(AppContext &ctx, const QString &rigaComando, std::unique_ptr<frmMenu> &menu)
{
    QPointer<frmSplash> splash;
    // Whatever stops the start-up after the splash has appeared takes it
    // away: a splash left on screen would keep the process alive with no
    // window to close.
    struct ViaSplash {
        QPointer<frmSplash> &s;
        bool consegnato = false;
        ~ViaSplash()
        {
            if (!consegnato)
                delete s.data();
        }
    } viaSplash{splash};

    try {
        CollegaServizi();
        CollegaFinestre(ctx);

        passo() = QStringLiteral("Formats");
        ctx.Formati.FormatoImponibili = QStringLiteral("#,##0.0000");
        ctx.Formati.FormatoValuta = QStringLiteral("#,##0.00");
        ctx.Formati.FormatoQuantita = QStringLiteral("#,##0.000");
        ctx.Formati.FormatoSconto = QStringLiteral("#0.00");

        passo() = QStringLiteral("open Log");
        logCondiviso() = std::make_unique<clsLogFile>();
        logCondiviso()->ConfiguraLogCondiviso();
        ctx.LogFile = logCondiviso().get();
        // The printer drivers' trace goes into the same log.
        StatoFiscale(ctx).LogFile = ctx.LogFile;

        passo() = QStringLiteral("Defaults");
        CaricaDefault(ctx);

        // There is no help file in this program; the step keeps its name so
        // that a report of this moment reads as every other.
        passo() = QStringLiteral("Help file: ") + QDir::toNativeSeparators(AppPaths::programFolder())
                  + QStringLiteral("/quindaro.chm");

        passo() = QStringLiteral("Check Command");
        ctx.PercorsoDati = CartellaDatiDaRiga(rigaComando);
        AppPaths::setDataFolder(ctx.PercorsoDati);
        InitFEGlobal(ctx);

        passo() = QStringLiteral("Check Files");
        const QString cartella = ctx.PercorsoDati;
        const QString db = fileDati(cartella, kFileDatabase);
        // A data folder may name a database server instead of its file.
        const QString iniDati = fileDati(cartella, kFileIniApplicazione);
        const ConnessioneDati connessione = LeggiConnessioneDati(iniDati);
        if (!connessione.server && !fileEsiste(db)) {
            MsgBoxW(QLatin1String(TestiAvvio::kDatabaseMancante), MsgBoxStyle::kOk, QStringLiteral("Quindaro"));
            FineImmediata(CodiceUscita::kRifiuto);
            return EsitoAvvio::Terminato;
        }
        if (!fileEsiste(AppPaths::programFile(QLatin1String(kLanguageFile)))) {
            MsgBoxW(QLatin1String(TestiAvvio::kLinguaMancante), MsgBoxStyle::kOk, QStringLiteral("Quindaro"));
            FineImmediata(CodiceUscita::kRifiuto);
            return EsitoAvvio::Terminato;
        }
        SetPercorsoIniDati(ctx.PercorsoDati + QLatin1String(kFileIniApplicazione));
        // A new data folder gets the shipped print templates; one the shop
        // already has stays as it is.
        Quindaro::InstallaTemplate(AppPaths::programFolder(), ctx.PercorsoDati);

        passo() = QStringLiteral("check DB");
        // Holding quindaro.ldb tells a closing program that this one has the
        // database open; a compaction in progress holds it alone, and the
        // start waits here until the new file is in place.
        if (connessione.server) {
            if (connessione.passwordRifiutata)
                MsgBoxW(TestoPasswordDatabaseEsposta(iniDati), MsgBoxStyle::kExclamation, ProgramTitle());
            if (!ApriConnessione(ctx, ctx.Conn, connessione.nome, int(TipoConnessione::SqlServer), connessione.utente,
                                 connessione.password, false, connessione.serverConPorta(), false, kModeCondivisa)) {
                FineImmediata(CodiceUscita::kRifiuto);
                return EsitoAvvio::Terminato;
            }
        } else {
            ctx.FileLdb = std::make_shared<LockFile>(fileDati(cartella, kFileLdb));
            if (!ctx.FileLdb->lockShared(true))
                ctx.FileLdb.reset();   // a read-only folder: nobody compacts it either
            if (VerificaFirmaDatabase(db) != FirmaDatabase::Valida) {
                MsgBoxW(QLatin1String(TestiAvvio::kFileNonValido), MsgBoxStyle::kOk, ProgramTitle());
                FineImmediata(CodiceUscita::kRifiuto);
                return EsitoAvvio::Terminato;
            }
            if (!ApriConnessione(ctx, ctx.Conn, db, int(TipoConnessione::Database), QString(), QString(), false,
                                 QString(), false, kModeCondivisa)) {
                FineImmediata(CodiceUscita::kRifiuto);
                return EsitoAvvio::Terminato;
            }
        }

        passo() = QStringLiteral("Splash");
        splash = new frmSplash();
        splash->show();
        splash->MostraVersione();
        // Painted once now: nothing else runs the event loop before the login.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        passo() = QStringLiteral("Get ECR Config");
        LoadEcrSettings(StatoFiscale(ctx));

        passo() = QStringLiteral("Update DB");
        if (!AggiornaDB(ctx)) {
            FineImmediata(CodiceUscita::kRifiuto);
            return EsitoAvvio::Terminato;
        }
        ProteggiPasswordInChiaro(ctx);
        ApplicaPasswordInizialeAdmin(ctx);

        passo() = QStringLiteral("Countries");
        SigleNazioni(ctx);

        passo() = QStringLiteral("open Login");
        // A new shop has no administrator's password and none is built in:
        // the person starting it chooses one, or leaves it for the login
        // (other users may still log in there).
        if (AdminSenzaPassword(ctx)) {
            frmPrimaPassword prima(ctx);
            prima.exec();
        }
        QString esito;
        {
            frmLogin login(ctx);
            login.exec();
            esito = login.tag();
        }
        if (esito != QLatin1String("OK")) {
            FineImmediata(CodiceUscita::kNormale);
            return EsitoAvvio::Terminato;
        }

        passo() = QStringLiteral("open Menu");
        menu = std::make_unique<frmMenu>(ctx, splash.data());
        viaSplash.consegnato = true;
        {
            OrologioDiProva orologio;
            menu->MDIForm_Load();
        }
        if (menu->Terminato())
            return EsitoAvvio::Terminato;

        // What a program stopped right after a commit left unfinished: the
        // electronic invoices waiting to be placed or removed, the receipts
        // stored but never printed.
        passo() = QStringLiteral("Pending documents");
        RiordinaFattureAllAvvio(ctx);
        ScontrinoDocumento(ctx).OffriScontriniInSospeso();
        return EsitoAvvio::Avviato;
    } catch (const AppError &e) {
        ShowError(e, QLatin1String(TestiAvvio::kLuogo) + passo());
    } catch (const std::exception &e) {
        ShowError(AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), QLatin1String(TestiAvvio::kLuogo) + passo());
    }
    menu.reset();
    return EsitoAvvio::Errore;
}
