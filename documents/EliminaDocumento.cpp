// Deleting a stored sales document in one transaction under the TESDOC lock.
#include "documents/EliminaDocumento.h"

#include "documents/CompilaFatturaElettronica.h"

#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "data/modMagazzino.h"
#include "data/Transazione.h"
#include "einvoice/vkpFatturaElettronica.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

constexpr int kLunghezzaCodice = 30;

// A failed step: the error for the box, or nothing when the user has been
// told already.
struct Fallimento
{
    long numero = AdoErrore::kUnspecified;
    QString descrizione;
    bool segnalato = false;
};

struct Testata
{
    QString causale;
    QString nomeFatEle;
};

std::function<void()> &dopoConferma()
{
    static std::function<void()> f;
    return f;
}

// Runs one statement of the delete; a failure is kept for the error box.
bool esegui(AppContext &ctx, const QString &sql, qint64 id, std::optional<Fallimento> &errore)
{
    if (ctx.Conn.execute(sql, {id}))
        return true;
    errore = Fallimento{AdoErrore::kUnspecified, ctx.Conn.lastErrorText(), false};
    ctx.Conn.clearErrors();
    return false;
}

// Everything the database holds of the document, inside the open
// transaction. False at the first failure.
bool eliminaDalDatabase(AppContext &ctx, qint64 id, const Testata &testata, std::optional<Fallimento> &errore)
{
    Recordset rs;

    // Delivery notes the document invoiced become invoiceable again.
    if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT DISTINCT RD_NUMDDT FROM RIGDOC WHERE RD_TD_ID=?"), {id})) {
        errore = Fallimento{0, QString(), true};
        return false;
    }
    std::vector<qint64> ddt;
    for (; !rs.Eof(); rs.MoveNext()) {
        const qint64 numDdt = rs.Long(QStringLiteral("RD_NUMDDT"));
        if (numDdt > 0)
            ddt.push_back(numDdt);
    }
    rs.close();
    for (qint64 numDdt : ddt) {
        if (!esegui(ctx, QStringLiteral("UPDATE TESDOC SET TD_DDTFATTURATO=0 WHERE TD_ID=?"), numDdt, errore))
            return false;
    }

    // Stock: every stored row's movement taken back. RD_TOTALE is stored net
    // of VAT whatever the prices shown, so it is the row's value at cost.
    if (!ApriRecordset(ctx, rs,
                       QStringLiteral("SELECT RD_CODART, RD_QUAART, RD_TOTALE FROM RIGDOC WHERE RD_TD_ID=? "
                                      "ORDER BY RD_NUMRIG, RD_ID"),
                       {id})) {
        errore = Fallimento{0, QString(), true};
        return false;
    }
    struct Movimento
    {
        QString codice;
        float quantita;
        Currency costo;
    };
    std::vector<Movimento> movimenti;
    for (; !rs.Eof(); rs.MoveNext()) {
        const float quantita = float(rs.Dbl(QStringLiteral("RD_QUAART")));
        const QString codice = rs.Str(QStringLiteral("RD_CODART"));
        if (quantita == 0 || codice.isEmpty())
            continue;
        const Currency totale = rs.Money(QStringLiteral("RD_TOTALE"));
        movimenti.push_back({codice.left(kLunghezzaCodice), quantita,
                             Currency::fromDouble(totale.toDouble() / double(quantita))});
    }
    rs.close();
    MovimentiMagazzino magazzino(ctx);
    for (const Movimento &m : movimenti) {
        if (!magazzino.Movimenta(m.codice, testata.causale, -m.quantita, m.costo, false)) {
            errore = Fallimento{0, QString(), true};   // the movement has shown its error
            return false;
        }
    }

    return esegui(ctx, QStringLiteral("DELETE FROM CASSA WHERE CA_DOC_ID=?"), id, errore)
        && esegui(ctx, QStringLiteral("DELETE FROM TESDOC WHERE TD_ID=?"), id, errore)
        && esegui(ctx, QStringLiteral("DELETE FROM RIGDOC WHERE RD_TD_ID=?"), id, errore);
}

// The document's electronic-invoice file, set aside in the staging folder
// before the delete commits and removed once it has. Whichever moment the
// program stops at, the tidy-up of the staging folder finishes the job: a
// file whose head is still stored goes back in place, one whose head is
// gone is removed, as the delete meant. A name that is no bare file name of
// the folder is left alone: it comes from the database, and nothing outside
// the folder is ever moved or removed.
class FatturaInUscita
{
public:
    FatturaInUscita(AppContext &ctx, const QString &nome) : m_ctx(ctx)
    {
        if (TrimBlanks(nome).isEmpty() || !NomeFatturaElettronicaSicuro(nome) || !AppPaths::isBareFileName(nome))
            return;
        const QString cartella = CartellaDocumentiElettronici(ctx.PercorsoDati);
        const QString file = AppPaths::findFile(cartella, nome + QStringLiteral(".xml"));
        if (!QFileInfo(file).isFile() || QFileInfo(file).absoluteDir() != QDir(QDir(cartella).absolutePath()))
            return;
        m_origine = file;
    }
    ~FatturaInUscita()
    {
        // Rolled back: the document is still stored, and so is its file.
        if (!m_inAttesa.isEmpty() && !m_confermata && !QFileInfo::exists(m_origine))
            QFile::rename(m_inAttesa, m_origine);
    }
    FatturaInUscita(const FatturaInUscita &) = delete;
    FatturaInUscita &operator=(const FatturaInUscita &) = delete;

    // Inside the transaction, right before the commit. A file that cannot be
    // set aside is removed after the commit instead.
    void metti()
    {
        if (m_origine.isEmpty())
            return;
        const QString inAttesa = CartellaFattureInAttesa(m_ctx.PercorsoDati);
        const QString destinazione = inAttesa + QFileInfo(m_origine).fileName();
        if (QDir().mkpath(inAttesa) && !QFileInfo::exists(destinazione) && QFile::rename(m_origine, destinazione))
            m_inAttesa = destinazione;
    }
    // After the commit. A missing file is no failure: the document is
    // deleted all the same.
    void elimina()
    {
        m_confermata = true;
        if (!m_inAttesa.isEmpty())
            QFile::remove(m_inAttesa);
        else if (!m_origine.isEmpty())
            QFile::remove(m_origine);
    }

private:
    AppContext &m_ctx;
    QString m_origine;
    QString m_inAttesa;
    bool m_confermata = false;
};

} // namespace

void SetDopoConfermaEliminazione(std::function<void()> f) { dopoConferma() = std::move(f); }

QString PermessoEliminaDocumento() { return QString::fromLatin1(Permesso::kApriDocumento); }

bool NomeFatturaElettronicaSicuro(const QString &nome)
{
    if (nome.isEmpty() || nome.contains(QLatin1String("..")))
        return false;
    for (const QChar c : nome) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return true;
}

EsitoEliminazione EliminaDocumento(AppContext &ctx, qint64 idDocumento, QWidget *owner)
{
    EsitoEliminazione esito;
    const std::optional<bool> permesso = LeggiPermesso(ctx, PermessoEliminaDocumento());
    if (!permesso.value_or(false)) {
        // Rights that could not be read: the access layer told why.
        esito.Stato = permesso ? StatoEliminazione::SenzaPermesso : StatoEliminazione::Errore;
        esito.Segnalato = !permesso;
        return esito;
    }

    std::optional<Fallimento> errore;
    Testata testata;
    try {
        LockSalvataggio lock(ctx);
        if (!lock.prendi(QStringLiteral("TESDOC"), owner)) {
            esito.Stato = StatoEliminazione::LockRifiutato;
            return esito;
        }
        Transazione t(ctx);
        if (!t.inizia()) {
            errore = Fallimento{0, QString(), true};
        } else {
            Recordset rs;
            // Read under the lock: the causal and the file name are those of
            // the document being deleted, whatever a window shows of it.
            if (!ApriRecordset(ctx, rs, QStringLiteral("SELECT TD_CAUSALE, TD_NOMEFATELE FROM TESDOC WHERE TD_ID=?"),
                               {idDocumento})) {
                errore = Fallimento{0, QString(), true};
            } else {
                if (!rs.Eof()) {
                    testata.causale = rs.Str(QStringLiteral("TD_CAUSALE"));
                    testata.nomeFatEle = rs.Str(QStringLiteral("TD_NOMEFATELE"));
                }
                rs.close();
                FatturaInUscita fattura(ctx, testata.nomeFatEle);
                if (eliminaDalDatabase(ctx, idDocumento, testata, errore)) {
                    fattura.metti();
                    if (!t.conferma())
                        errore = Fallimento{0, QString(), true};
                    else {
                        if (dopoConferma())
                            dopoConferma()();
                        fattura.elimina();
                    }
                }
            }
        }
    } catch (const AppError &e) {
        errore = Fallimento{e.number(), e.description(), false};
    } catch (const std::exception &e) {
        errore = Fallimento{AdoErrore::kUnspecified, QString::fromLocal8Bit(e.what()), false};
    }

    if (errore) {
        esito.Stato = StatoEliminazione::Errore;
        esito.Numero = errore->numero;
        esito.Descrizione = errore->descrizione;
        esito.Segnalato = errore->segnalato;
        return esito;
    }
    esito.Stato = StatoEliminazione::Eliminato;
    return esito;
}

void MostraEsitoEliminazione(const EsitoEliminazione &esito)
{
    switch (esito.Stato) {
    case StatoEliminazione::SenzaPermesso:
        MsgBoxW(Traduci(QStringLiteral("MANCAPERMESSO")), MsgBoxStyle::kOk, ProgramTitle());
        break;
    case StatoEliminazione::Errore:
        if (!esito.Segnalato)
            ShowError(esito.Numero, esito.Descrizione, QString::fromLatin1(kLuogoEliminaDocumento));
        break;
    case StatoEliminazione::Eliminato:
    case StatoEliminazione::LockRifiutato:
        break;
    }
}
