// The electronic-invoice control: validation first, then the progressive
// under the settings file's cooperative lock, then the file.
#include "einvoice/vkpFatturaElettronica.h"

#include "einvoice/FEGlobal.h"
#include "einvoice/FeXmlText.h"
#include "einvoice/FeXmlWriter.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <limits>
#include <optional>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Between two looks at a lock held by another workstation.
constexpr int kPassoAttesaMs = 100;
// A lock file older than this belongs to a workstation that died while
// holding it; taking a progressive lasts milliseconds.
constexpr int kLockScadutoMs = 30000;
// Existing files skipped before the counter is deemed stuck.
constexpr int kMaxCollisioni = 1000;

vkpFatturaElettronica::CheckErrorsHandler &checkErrorsHandler()
{
    static vkpFatturaElettronica::CheckErrorsHandler handler;
    return handler;
}

QString fileIni(const QString &dati) { return AppPaths::findFile(dati, QString::fromLatin1(kFileIniFE)); }

QString GetIni(const QString &dati, const char *key, const QString &def)
{
    return GetPrivateProfileString(QString::fromLatin1(kSezioneFE), QString::fromLatin1(key), def, fileIni(dati));
}

// Every write is read back: a settings file that cannot be written must
// never let two invoices share a progressive.
void PutIni(const QString &dati, const char *key, const QString &value)
{
    const bool written =
        WritePrivateProfileString(QString::fromLatin1(kSezioneFE), QString::fromLatin1(key), value, fileIni(dati));
    if (!written || GetIni(dati, key, QString()) != value)
        throw AppError::conSeguito(Errori::kAccessoFile, QLatin1String(": ") +
                                               QString::fromLatin1(kFileIniFE) + QLatin1Char(' ') +
                                               QString::fromLatin1(key));
}

// Several keys in one save, each read back as PutIni does.
void PutIni(const QString &dati, std::initializer_list<std::pair<const char *, QString>> valori)
{
    ProfileValues righe;
    for (const auto &[key, value] : valori)
        righe.append({QString::fromLatin1(key), value});
    const bool written = WritePrivateProfileStrings(QString::fromLatin1(kSezioneFE), righe, fileIni(dati));
    for (const auto &[key, value] : valori) {
        if (!written || GetIni(dati, key, QString()) != value)
            throw AppError::conSeguito(Errori::kAccessoFile, QLatin1String(": ") +
                                                   QString::fromLatin1(kFileIniFE) + QLatin1Char(' ') +
                                                   QString::fromLatin1(key));
    }
}

QString questoComputer() { return QSysInfo::machineHostName().toUpper(); }

qint64 questoProcesso() { return QCoreApplication::applicationPid(); }

// A process number as text names a process of this computer that is gone.
// One in use, even by an unrelated process, counts as running.
bool processoFinito(const QString &testo)
{
    bool ok = false;
    const qint64 pid = testo.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == questoProcesso())
        return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// NUMLOCKED found at "Y" while this run holds the lock file, under the mark
// `marca`: stale unless its run may still be working. A run of another
// computer has lost the lock file (it stopped, or its lock went stale after
// a time no progressive takes), a run of this process left it behind when
// its reset failed, and a run of this computer is gone when its process is.
// Without a mark the "Y" is an older program's or another workstation's,
// which take no lock file: it is waited for as always.
bool numLockedAbbandonato(const QString &marca)
{
    const qsizetype duepunti = marca.lastIndexOf(QLatin1Char(':'));
    if (duepunti <= 0)
        return false;
    const QString computer = marca.left(duepunti);
    const QString pid = marca.mid(duepunti + 1);
    if (computer.compare(questoComputer(), Qt::CaseInsensitive) != 0)
        return true;
    return pid == QString::number(questoProcesso()) || processoFinito(pid);
}

// This computer as a temporary's name carries it: only the characters a
// name may hold.
QString computerNelNome()
{
    QString computer = questoComputer();
    for (QChar &c : computer) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-'))
            c = QLatin1Char('_');
    }
    return computer;
}

// Temporaries a killed writer left in the invoice folder. One that carries
// this computer goes as soon as its process is gone, and never while a
// process of that number runs (a number taken again by an unrelated process
// only delays the clean-up). One of another computer, or named by older
// programs without an owner, only when it has not been written for the safe
// age: a file is written and renamed within seconds.
void rimuoviTemporaneiAbbandonati(const QString &folder)
{
    static const QRegularExpression conMarca(
        QStringLiteral("^\\.[A-Za-z0-9]+_[A-Za-z0-9]+\\.([A-Za-z0-9_-]+)-([0-9]+)-[0-9a-z]+\\.tmp$"));
    static const QRegularExpression senzaMarca(QStringLiteral("^\\.[A-Za-z0-9]+_[A-Za-z0-9]+\\.[0-9a-z]+\\.tmp$"));
    const QDir dir(folder);
    const QDateTime limite = appClock().now().addSecs(-kTemporaneoScadutoSecondi);
    const QStringList nomi = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nome : nomi) {
        const QRegularExpressionMatch m = conMarca.match(nome);
        if (!m.hasMatch() && !senzaMarca.match(nome).hasMatch())
            continue;
        const QString path = dir.filePath(nome);
        bool abbandonato;
        if (m.hasMatch() && m.captured(1).compare(computerNelNome(), Qt::CaseInsensitive) == 0) {
            abbandonato = processoFinito(m.captured(2));
        } else {
            struct stat st {};
            abbandonato = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
                          && QDateTime::fromSecsSinceEpoch(st.st_mtime) < limite;
        }
        if (abbandonato)
            QFile::remove(path);
    }
}

bool soloLettereECifre(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')))
            return false;
    }
    return true;
}

bool esisteFile(const QString &folder, const QString &name)
{
    return QFileInfo::exists(AppPaths::findFile(folder, name));
}

// The lock around read-increment-write of the progressive: a lock file that
// only one process at a time can create, and inside it the NUMLOCKED key
// that older runs and other workstations look at, with the mark of the run
// that set it. Whatever happens, the key goes back to "N" once this run had
// set it, so a failed run never blocks every later invoice; a run killed
// before that leaves a "Y" that the next run recognises by its mark.
class BloccoProgressivo
{
public:
    explicit BloccoProgressivo(const QString &dati)
        : m_dati(dati), m_lock(QDir(dati).filePath(QString::fromLatin1(kFileLockFE)))
    {
        m_lock.setStaleLockTime(kLockScadutoMs);
    }
    ~BloccoProgressivo()
    {
        if (m_numLocked) {
            WritePrivateProfileStrings(QString::fromLatin1(kSezioneFE),
                                       {{QString::fromLatin1(kChiaveNumLocked), QStringLiteral("N")},
                                        {QString::fromLatin1(kChiaveNumLockedDa), QString()}},
                                       fileIni(m_dati));
        }
        if (m_lock.isLocked())
            m_lock.unlock();
    }

    // Waits at most ten seconds, letting events run, for both the lock file
    // and a NUMLOCKED other than "Y" (or a stale one). False when either is
    // still held.
    bool Acquisisci()
    {
        const QDateTime inizio = appClock().now();
        for (;;) {
            if (m_lock.tryLock(0)) {
                if (GetIni(m_dati, kChiaveNumLocked, QStringLiteral("N")) != QLatin1String("Y")
                    || numLockedAbbandonato(GetIni(m_dati, kChiaveNumLockedDa, QString())))
                    return true;
                m_lock.unlock();
            }
            if (inizio.msecsTo(appClock().now()) >= kAttesaLockMs)
                return false;
            appClock().wait(kPassoAttesaMs);
        }
    }

    // A stale "Y" is simply taken over: the mark becomes this run's.
    void SegnaOccupato()
    {
        m_numLocked = true;
        PutIni(m_dati, {{kChiaveNumLocked, QStringLiteral("Y")},
                {kChiaveNumLockedDa, questoComputer() + QLatin1Char(':') + QString::number(questoProcesso())}});
    }

    void Rilascia()
    {
        if (m_numLocked) {
            m_numLocked = false;
            PutIni(m_dati, {{kChiaveNumLocked, QStringLiteral("N")}, {kChiaveNumLockedDa, QString()}});
        }
        m_lock.unlock();
    }

private:
    QString m_dati;
    QLockFile m_lock;
    bool m_numLocked = false;
};

// Takes the next progressive whose file `prefisso`_<progressive>.xml is not
// yet in `folder`, and stores it. nullopt when the lock stayed held.
std::optional<QString> prendiProgressivo(const QString &dati, const QString &folder, const QString &prefisso)
{
    BloccoProgressivo blocco(dati);
    if (!blocco.Acquisisci())
        return std::nullopt;
    blocco.SegnaOccupato();
    QString progressivo = NextProgressivo(GetIni(dati, kChiaveLastNumeratore, QString::fromLatin1(kPrimoNumeratore)));
    int collisioni = 0;
    while (esisteFile(folder, prefisso + QLatin1Char('_') + progressivo + QLatin1String(".xml"))) {
        if (++collisioni > kMaxCollisioni)
            throw AppError::conSeguito(Errori::kAccessoFile, QLatin1String(": ") +
                                                   prefisso + QLatin1Char('_') + progressivo);
        progressivo = NextProgressivo(progressivo);
    }
    PutIni(dati, kChiaveLastNumeratore, progressivo);
    blocco.Rilascia();
    return progressivo;
}

// Writes `bytes` beside the target under a hidden temporary name and syncs
// them; the caller renames the result into place. Throws on any failure,
// leaving nothing behind. The name carries this computer and process, so
// the next writer can tell a temporary of a killed run from one in use:
// ".<name>.<computer>-<process>-<random>.tmp".
QString scriviTemporaneo(const QString &folder, const QString &nome, const QByteArray &bytes)
{
    rimuoviTemporaneiAbbandonati(folder);
    for (int tentativo = 0; tentativo < 100; ++tentativo) {
        const QString path = folder + QLatin1Char('.') + nome + QLatin1Char('.') + computerNelNome() +
                             QLatin1Char('-') + QString::number(questoProcesso()) + QLatin1Char('-') +
                             QString::number(QRandomGenerator::global()->generate(), 36) + QLatin1String(".tmp");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path))
                continue;
            break;
        }
        const bool ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
        f.close();
        if (ok && f.error() == QFileDevice::NoError)
            return path;
        QFile::remove(path);
        break;
    }
    throw AppError(Errori::kAccessoFile);
}

QString testoErrore(long number, const QString &description, const char *procedura, const QString &luogo,
                    bool conLuogo)
{
    QString t = QStringLiteral("Errore ") + QString::number(number) + QLatin1String(": ") + description +
                QLatin1String(") nella procedura ") + QLatin1String(procedura);
    if (conLuogo)
        t += QLatin1String(" - ") + luogo;
    return t;
}

} // namespace

QString NextProgressivo(const QString &progressivo)
{
    // The characters are checked before upper-casing: Unicode turns some
    // letters into plain Latin capitals (a sharp s becomes "SS", a dotless i
    // an "I"), which would make a damaged counter look like a valid one.
    if (!progressivo.isEmpty() && !soloLettereECifre(progressivo))
        throw AppError(Errori::kArgomentoNonValido,
                       QStringLiteral("Progressivo fatture elettroniche non valido: ") + progressivo);
    QString cifre = progressivo.toUpper();
    if (cifre.isEmpty())
        cifre = QString::fromLatin1(kPrimoNumeratore);
    bool riporto = true;
    for (qsizetype i = cifre.size() - 1; i >= 0 && riporto; --i) {
        const ushort u = cifre.at(i).unicode();
        if (u == '9') {
            cifre[i] = QLatin1Char('A');
            riporto = false;
        } else if (u == 'Z') {
            cifre[i] = QLatin1Char('0');
        } else {
            cifre[i] = QChar(u + 1);
            riporto = false;
        }
    }
    return cifre;
}

QString CartellaDocumentiElettronici(const QString &dataFolder)
{
    QString folder = dataFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).filePath(QString::fromLatin1(kCartellaFE)) + QLatin1Char('/');
}

bool SpostaInSostituiti(const QString &xmlFolder, const QString &fileName)
{
    if (!AppPaths::isBareFileName(fileName))
        return false;
    QString folder = xmlFolder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString nome = fileName + QLatin1String(".xml");
    const QString origine = AppPaths::findFile(folder, nome);
    if (!QFileInfo(origine).isFile())
        return true;
    QDir dir(folder);
    if (!dir.exists(QString::fromLatin1(kCartellaSostituiti)) && !dir.mkdir(QString::fromLatin1(kCartellaSostituiti)))
        return false;
    const QDir sostituiti(dir.filePath(QString::fromLatin1(kCartellaSostituiti)));
    QString destinazione = sostituiti.filePath(nome);
    for (int n = 1; QFileInfo::exists(destinazione); ++n)
        destinazione = sostituiti.filePath(fileName + QLatin1Char('_') + QString::number(n) + QLatin1String(".xml"));
    return QFile::rename(origine, destinazione);
}

vkpFatturaElettronica::vkpFatturaElettronica(const QString &dati) : m_cartellaDati(dati)
{
    setUp();
}

QString vkpFatturaElettronica::cartellaDati() const
{
    return m_cartellaDati.isEmpty() ? AppPaths::dataFolder() : m_cartellaDati;
}

vkpFatturaElettronica::~vkpFatturaElettronica() = default;

vkpFatturaElettronica::CheckErrorsHandler vkpFatturaElettronica::SetCheckErrorsHandler(CheckErrorsHandler handler)
{
    CheckErrorsHandler previous = std::move(checkErrorsHandler());
    checkErrorsHandler() = std::move(handler);
    return previous;
}

void vkpFatturaElettronica::setXMLPath(const QString &folder)
{
    QString path = folder;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    m_xmlPath = path;
}

void vkpFatturaElettronica::setUp()
{
    InitFEGlobal(cartellaDati());
    m_header = std::make_shared<::FatturaElettronicaHeader>();
    m_body = std::make_shared<::FatturaElettronicaBody>();
    m_errors = std::make_shared<DataErrors>();
    setXMLPath(AppPaths::programFolder());
    m_errorRows.clear();
    if (m_view)
        m_view->SetUpPages(*this);
}

void vkpFatturaElettronica::Clear() { setUp(); }

QString vkpFatturaElettronica::FormatDenaro(double Value, int Decimals) { return ::FormatDenaro(Value, Decimals); }

QString vkpFatturaElettronica::CleanForXML(const QString &text) { return ::CleanForXML(text); }

void vkpFatturaElettronica::ClearErrorGrid()
{
    m_errorRows.clear();
    if (m_view)
        m_view->ErrorGridCleared();
}

void vkpFatturaElettronica::AddErrorGridRow(const QString &campo, const QString &descrizione)
{
    m_errorRows.push_back({campo, descrizione});
    if (m_view)
        m_view->ErrorGridRowAdded(campo, descrizione);
}

void vkpFatturaElettronica::ShowPage(int page)
{
    m_currentPage = page;
    if (m_view)
        m_view->ShowPage(page);
}

void vkpFatturaElettronica::UpdateInterface()
{
    if (m_view)
        m_view->UpdateInterface(*this);
}

bool vkpFatturaElettronica::CheckErrors()
{
    bool trovati = true;
    try {
        const CheckErrorsHandler &handler = checkErrorsHandler();
        if (!handler)
            throw AppError(Errori::kArgomentoNonValido,
                           QStringLiteral("Controllo dei dati della fattura elettronica non disponibile"));
        trovati = handler(*this);
    } catch (const AppError &e) {
        MsgBoxW(testoErrore(e.number(), e.description(), "CheckErrors", QString(), true));
        return true;
    } catch (const std::exception &e) {
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QString::fromLocal8Bit(e.what()), "CheckErrors",
                            QString(), true));
        return true;
    }
    // A check interrupted by its own error may report no errors while the
    // list holds some: the list decides.
    return trovati || !m_errors || m_errors->Count() > 0;
}

void vkpFatturaElettronica::refuse(const QString &descrizione)
{
    AddErrorGridRow(QString::fromLatin1(kCampoCreaXML), descrizione);
    m_lastXmlFileName.clear();
    ShowPage(PaginaErrori);
}

bool vkpFatturaElettronica::CreateXML()
{
    if (m_inCreateXml)
        return false;
    m_inCreateXml = true;
    struct Fine
    {
        bool &flag;
        ~Fine() { flag = false; }
    } fine{m_inCreateXml};

    const bool scritto = createXmlTrapped();
    if (!scritto && m_viewerHandler) {
        // Still inside the run: a CreateXML asked for while the window is
        // open is refused at once.
        try {
            m_viewerHandler(*this);
        } catch (const AppError &e) {
            MsgBoxW(testoErrore(e.number(), e.description(), "CreateXML", m_step, true));
        } catch (const std::exception &e) {
            MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QString::fromLocal8Bit(e.what()), "CreateXML",
                                m_step, true));
        }
    }
    return scritto;
}

vkpFatturaElettronica::ViewerHandler vkpFatturaElettronica::setViewerHandler(ViewerHandler handler)
{
    ViewerHandler previous = std::move(m_viewerHandler);
    m_viewerHandler = std::move(handler);
    return previous;
}

bool vkpFatturaElettronica::createXmlTrapped()
{
    m_step.clear();
    if (CheckErrors()) {
        m_lastXmlFileName.clear();
        ShowPage(PaginaErrori);
        return false;
    }
    try {
        return createXml();
    } catch (const AppError &e) {
        m_lastXmlFileName.clear();
        MsgBoxW(testoErrore(e.number(), e.description(), "CreateXML", m_step, true));
    } catch (const std::exception &e) {
        m_lastXmlFileName.clear();
        MsgBoxW(testoErrore(Errori::kArgomentoNonValido, QString::fromLocal8Bit(e.what()), "CreateXML", m_step,
                            true));
    }
    return false;
}

bool vkpFatturaElettronica::createXml()
{
    // The folder must be a real, absolute one: a relative path would put
    // invoices wherever the program happens to run.
    const QString folder = m_xmlPath;
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || folder.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
        refuse(QString::fromLatin1(kCartellaNonValida));
        return false;
    }
    // The file name is made of the transmitter's country and code: letters
    // and digits only, so it can never leave the folder.
    if (!m_header)
        oggettoNonImpostato();
    const auto trasmissione = m_header->DatiTrasmissione();
    const auto trasmittente = trasmissione ? trasmissione->IdTrasmittente() : nullptr;
    if (!trasmittente)
        oggettoNonImpostato();
    const QString prefisso = trasmittente->IdPaese() + trasmittente->IdCodice();
    if (!soloLettereECifre(prefisso)) {
        refuse(QString::fromLatin1(kNomeFileNonValido));
        return false;
    }

    std::optional<QString> progressivo = prendiProgressivo(cartellaDati(), folder, prefisso);
    if (!progressivo) {
        refuse(QString::fromLatin1(kNumeratoreBloccato));
        return false;
    }
    m_lastXmlFileName = prefisso + QLatin1Char('_') + *progressivo;

    m_xmlBuffer.clear();
    FeXmlWriter writer(m_step);
    m_xmlBuffer = writer.Build(m_header.get(), m_body.get());

    QDir dir(folder);
    if (!dir.exists() && !QDir().mkdir(folder))
        throw AppError(Errori::kPercorsoNonTrovato);

    // The text goes to a temporary file first and is renamed into place, so
    // the invoice is either complete on disk or not there at all; the rename
    // never replaces a file, and a name taken meanwhile costs one more
    // progressive instead of an overwritten invoice.
    const QString temporaneo = scriviTemporaneo(folder, m_lastXmlFileName, m_xmlBuffer.toUtf8());
    for (int tentativo = 0;; ++tentativo) {
        const QString destinazione = folder + m_lastXmlFileName + QLatin1String(".xml");
        if (QFile::rename(temporaneo, destinazione))
            return true;
        if (!QFileInfo::exists(destinazione) || tentativo >= kMaxCollisioni) {
            QFile::remove(temporaneo);
            throw AppError(Errori::kAccessoFile);
        }
        const QString step = m_step;
        m_step.clear();
        try {
            progressivo = prendiProgressivo(cartellaDati(), folder, prefisso);
        } catch (...) {
            QFile::remove(temporaneo);
            throw;
        }
        m_step = step;
        if (!progressivo) {
            QFile::remove(temporaneo);
            refuse(QString::fromLatin1(kNumeratoreBloccato));
            return false;
        }
        m_lastXmlFileName = prefisso + QLatin1Char('_') + *progressivo;
    }
}
