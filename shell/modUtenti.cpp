// Passwords as salted slow hashes, the login check and the administrator's
// initial password.
#include "shell/modUtenti.h"

#include "data/modAdoCommon.h"
#include "data/modGlobal.h"
#include "data/Transazione.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"
#include "platform/ProfileFile.h"
#include "shell/ModIni.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QStringList>
#include <openssl/evp.h>
#include <vector>

namespace {

int g_iterazioni = 0;

const char *kLuogoConf = "Procedura cmdConf_Click di Form frmUtenti";

// A stored value longer than this is no hash of ours; it is not worked on.
constexpr int kLunghezzaMassimaHash = 200;
constexpr int kIterazioniMassime = 10000000;
// ADMINPASSWORD is read whole, not cut to a caller's buffer.
constexpr int kBufferIni = 1024;

// Shown instead of applying ADMINPASSWORD when the settings file that holds
// it can be read by other users of the system (%1: the file).
const char *kAdminPasswordEsposta =
    "La password iniziale dell'amministratore (ADMINPASSWORD) non viene usata: il file %1 "
    "è leggibile da altri utenti del sistema.\r\nRendere il file leggibile solo dal proprietario "
    "(permessi 600) e avviare di nuovo il programma.";
const char *kTitoloLogin = "Login";
const char *kAdminPasswordLunga =
    "La password iniziale dell'amministratore in %1 non viene usata: è più lunga di 64 caratteri.";

// OpenSSL's PBKDF2: the same derivation as before, in well under half the
// time of Qt's generic HMAC loop, which is what lets the count stay high.
QByteArray chiave(const QString &password, const QByteArray &sale, int iterations)
{
    const QByteArray testo = password.toUpper().toUtf8();
    QByteArray key(PasswordUtenti::kByteChiave, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(testo.constData(), int(testo.size()), reinterpret_cast<const unsigned char *>(sale.constData()),
                          int(sale.size()), iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw AppError(AdoErrore::kUnspecified, QStringLiteral("Impossibile calcolare la chiave della password"));
    return key;
}

// Compares in a time that does not depend on where the first difference is.
bool uguali(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

struct HashLetto
{
    int iterations = 0;
    QByteArray sale, chiave;
};

bool leggiHash(const QString &stored, HashLetto &h)
{
    if (stored.size() > kLunghezzaMassimaHash || !stored.startsWith(QLatin1String(PasswordUtenti::kPrefisso)))
        return false;
    const QStringList parti = stored.split(QLatin1Char('$'));
    if (parti.size() != 4)
        return false;
    bool ok = false;
    h.iterations = parti[1].toInt(&ok);
    if (!ok || h.iterations < 1 || h.iterations > kIterazioniMassime)
        return false;
    const auto sale = QByteArray::fromBase64Encoding(parti[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parti[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!sale || !key || sale.decoded.isEmpty() || key.decoded.size() != PasswordUtenti::kByteChiave)
        return false;
    h.sale = *sale;
    h.chiave = *key;
    return true;
}

} // namespace

void SetIterazioniPassword(int iterations)
{
    g_iterazioni = iterations > 0 ? iterations : 0;
}

QString HashPassword(const QString &password)
{
    const int iterations = g_iterazioni > 0 ? g_iterazioni : PasswordUtenti::kIterazioni;
    QByteArray sale(PasswordUtenti::kByteSale, Qt::Uninitialized);
    QRandomGenerator::system()->generate(sale.begin(), sale.end());
    return QLatin1String(PasswordUtenti::kPrefisso) + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(sale.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(chiave(password, sale, iterations).toBase64());
}

bool IsHashPassword(const QString &stored)
{
    HashLetto h;
    return leggiHash(stored, h);
}

bool VerificaPassword(const QString &password, const QString &stored)
{
    HashLetto h;
    if (!leggiHash(stored, h))
        return false;
    return uguali(chiave(password, h.sale, h.iterations), h.chiave);
}

EsitoCredenziali VerificaCredenziali(AppContext &ctx, const QString &user, const QString &password, QString *utente)
{
    // UT_UTENTE compares without regard to letter case, so one row at most
    // answers any spelling of the name. Only the name reaches the statement:
    // the password is checked here, and no message can show it.
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT UT_UTENTE, UT_PASSWORD FROM UTENTI WHERE UT_UTENTE=?"), {user}))
        return EsitoCredenziali::ErroreDb;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.IsNull(QStringLiteral("UT_PASSWORD")))
            continue;
        if (VerificaPassword(password, rs.Str(QStringLiteral("UT_PASSWORD")))) {
            if (utente)
                *utente = rs.Str(QStringLiteral("UT_UTENTE"));
            return EsitoCredenziali::Valide;
        }
    }
    return EsitoCredenziali::NonValide;
}

bool CambiaPassword(AppContext &ctx, const QString &user, const QString &password)
{
    return EseguiComando(ctx, QStringLiteral("UPDATE UTENTI SET UT_PASSWORD=? WHERE UT_UTENTE=?"),
                         {HashPassword(password), user});
}

bool UtenteAdmin(const QString &nome)
{
    return TrimBlanks(nome).toUpper() == QLatin1String(ChiaviLogin::kAdmin);
}

EsitoUtente SalvaUtente(AppContext &ctx, const SchedaUtente &s)
{
    Transazione t(ctx);
    if (!t.inizia())
        return EsitoUtente::Fallito;
    {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT * FROM UTENTI WHERE UT_UTENTE=?"), {s.Nome},
                           Recordset::Cursor::Keyset))
            return EsitoUtente::Fallito;
        if (rs.Eof()) {
            if (!rs.AddNew()) {
                ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(kLuogoConf));
                return EsitoUtente::Fallito;
            }
        } else if (s.Nuovo) {
            return EsitoUtente::GiaEsistente;
        }
        rs.Set(QStringLiteral("UT_UTENTE"), s.Nome);
        if (s.ScriviPassword)
            rs.Set(QStringLiteral("UT_PASSWORD"), HashPassword(s.Password));
        rs.Set(QStringLiteral("UT_ADMIN"), s.Admin || UtenteAdmin(s.Nome));
        if (!rs.Update()) {
            ShowError(AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), QLatin1String(kLuogoConf));
            return EsitoUtente::Fallito;
        }
    }
    if (!EseguiComando(ctx, QStringLiteral("DELETE FROM PERMESSI WHERE PE_UTENTE=?"), {s.Nome}))
        return EsitoUtente::Fallito;
    for (const QString &permesso : s.Permessi)
        if (!EseguiComando(ctx, QStringLiteral("INSERT INTO PERMESSI (PE_UTENTE, PE_NOME) VALUES (?, ?)"),
                           {s.Nome, permesso}))
            return EsitoUtente::Fallito;
    return t.conferma() ? EsitoUtente::Salvato : EsitoUtente::Fallito;
}

bool EliminaUtente(AppContext &ctx, const QString &nome)
{
    Transazione t(ctx);
    return t.inizia() && EseguiComando(ctx, QStringLiteral("DELETE FROM UTENTI WHERE UT_UTENTE=?"), {nome})
        && EseguiComando(ctx, QStringLiteral("DELETE FROM PERMESSI WHERE PE_UTENTE=?"), {nome}) && t.conferma();
}

QString FileIniProgramma()
{
    return AppPaths::programFile(QLatin1String(kFileIniApplicazione));
}

bool FileLeggibileDaAltri(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return false;
    return (fi.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
}

int ProteggiPasswordInChiaro(AppContext &ctx)
{
    struct InChiaro { QString utente, password; };
    std::vector<InChiaro> daCambiare;
    {
        Recordset rs;
        if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT UT_UTENTE, UT_PASSWORD FROM UTENTI WHERE UT_PASSWORD IS NOT NULL")))
            return -1;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString stored = rs.Str(QStringLiteral("UT_PASSWORD"));
            if (!IsHashPassword(stored))
                daCambiare.push_back({rs.Str(QStringLiteral("UT_UTENTE")), stored});
        }
    }
    int cambiate = 0;
    for (const InChiaro &u : daCambiare) {
        // The old value is part of the condition: a password another
        // workstation set meanwhile stays as it is.
        const QVariant nuova = u.password.isEmpty() ? QVariant() : QVariant(HashPassword(u.password));
        if (EseguiComando(ctx, QStringLiteral("UPDATE UTENTI SET UT_PASSWORD=? WHERE UT_UTENTE=? AND UT_PASSWORD=?"),
                          {nuova, u.utente, u.password}))
            ++cambiate;
    }
    return cambiate;
}

namespace {

// Gives ADMIN `password` unless it has one already (another workstation may
// have set it meanwhile). The password is hashed once here.
EsitoPasswordAdmin impostaSeManca(AppContext &ctx, const QString &password)
{
    int righe = 0;
    if (!EseguiComando(ctx,
                       QStringLiteral("UPDATE UTENTI SET UT_PASSWORD=? WHERE UT_UTENTE=? "
                                      "AND (UT_PASSWORD IS NULL OR UT_PASSWORD NOT LIKE 'pbkdf2$%')"),
                       {HashPassword(password), QLatin1String(ChiaviLogin::kAdmin)}, false, nullptr, &righe))
        return EsitoPasswordAdmin::ErroreDb;
    return righe > 0 ? EsitoPasswordAdmin::Impostata : EsitoPasswordAdmin::GiaPresente;
}

} // namespace

bool AdminSenzaPassword(AppContext &ctx)
{
    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE=?"),
                       {QLatin1String(ChiaviLogin::kAdmin)}))
        return false;
    return !rs.Eof() && !IsHashPassword(rs.Str(QStringLiteral("UT_PASSWORD")));
}

EsitoPasswordAdmin ImpostaPrimaPasswordAdmin(AppContext &ctx, const QString &password)
{
    return impostaSeManca(ctx, password);
}

void LimitaCasellaPassword(QLineEdit *box)
{
    box->setMaxLength(PasswordUtenti::kCaratteriMassimi);
    box->setToolTip(QString::fromUtf8(PasswordUtenti::kAvvisoLunghezza));
}

bool ApplicaPasswordInizialeAdmin(AppContext &ctx)
{
    const QString file = FileIniProgramma();
    const QString sezione = QLatin1String(ChiaviLogin::kSezione), chiaveIni = QLatin1String(ChiaviLogin::kAdminPassword);
    const std::optional<QString> presente = GetPrivateProfileRawValue(sezione, chiaveIni, file);
    if (!presente)
        return false;
    const QString password = GetPrivateProfileString(sezione, chiaveIni, QString(), file, kBufferIni);

    Recordset rs;
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT UT_PASSWORD FROM UTENTI WHERE UT_UTENTE=?"),
                       {QLatin1String(ChiaviLogin::kAdmin)}))
        return false;
    if (rs.Eof())
        return false;
    // Another workstation may give ADMIN a password between this read and
    // the write; the key has done its work then as well.
    bool haPassword = IsHashPassword(rs.Str(QStringLiteral("UT_PASSWORD")));
    rs.close();

    bool impostata = false;
    // An empty key gives no password: the administrator would otherwise be
    // open to anyone.
    if (!haPassword && !password.isEmpty()) {
        // A password every user of the machine can read is no secret: it is
        // not used, and stays in the file until its mode is put right.
        if (FileLeggibileDaAltri(file)) {
            MsgBoxW(QString::fromUtf8(kAdminPasswordEsposta).arg(QDir::toNativeSeparators(file)),
                    MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, QLatin1String(kTitoloLogin));
            return false;
        }
        // The login's box takes no more: a longer one would lock ADMIN out.
        if (password.size() > PasswordUtenti::kCaratteriMassimi) {
            MsgBoxW(QString::fromUtf8(kAdminPasswordLunga).arg(QDir::toNativeSeparators(file)),
                    MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, QLatin1String(kTitoloLogin));
            return false;
        }
        const EsitoPasswordAdmin esito = impostaSeManca(ctx, password);
        if (esito == EsitoPasswordAdmin::ErroreDb)
            return false;
        impostata = esito == EsitoPasswordAdmin::Impostata;
        haPassword = esito == EsitoPasswordAdmin::GiaPresente;
    }
    if (haPassword || impostata)
        WritePrivateProfileString(sezione, chiaveIni, QString(), file);
    return impostata;
}
