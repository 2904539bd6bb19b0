// The command members of the RCH PRINTF drivers.
#include "fiscal/drivers/rch/PrintfComandi.h"

#include "fiscal/modFiskora.h"
#include "fiscal/protocol/Testi.h"
#include "platform/Ansi.h"
#include "platform/AppError.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cmath>
#include <optional>

namespace {

// This is a ceiling only: InviaIntestazione stops at the end of a shorter list and leaves the
// remaining header lines as they were, whereas InviaCourtesy writes both of its lines whatever it
// is given.
constexpr int kRigheIntestazione = 6;
constexpr int kRigheCortesia = 2;
constexpr int kLarghezzaNome = 12;
constexpr int kAliquote = 7;   // VAT indexes 0 to 6

QByteArray num(long long n) { return QByteArray::number(n); }

// The match is exact and case-sensitive. A null answer means no code exists for the type, and
// InviaBarcodeInCoda skips such an entry.
const char *codiceBarcode(const QString &tipo)
{
    if (tipo == QLatin1String("EAN13"))
        return "2";
    if (tipo == QLatin1String("EAN8"))
        return "3";
    if (tipo == QLatin1String("CODE128"))
        return "8";
    if (tipo == QLatin1String("CODE39"))
        return "4";
    if (tipo == QLatin1String("QR"))
        return "11";
    return nullptr;
}

// The whole number a text begins with (rounded, halves to even), when there
// is one within [lo, hi].
std::optional<int> intero(const QString &testo, int lo, int hi)
{
    // Finiteness and range are tested on the double, before the cast, because converting an
    // infinity or an out-of-range value to int is undefined. A value of 2.5 becomes 2 and 3.5
    // becomes 4.
    const double v = std::nearbyint(ValEcr(testo));
    if (!std::isfinite(v) || v < lo || v > hi)
        return std::nullopt;
    return int(v);
}

} // namespace

PrintfComandi::PrintfComandi(EcrState &stato, const VariantePrintf &variante) : PrintfLink(stato, variante) {}

bool PrintfComandi::PrendeCodiceLotteria(MembroLotteria membro) const
{
    // Of the members that accept a lottery code, only the receipt opening uses it; the voids and
    // returns below leave that parameter unnamed and unused.
    return membro == MembroLotteria::InviaAperturaScontrino;
}

// --- Number forms --------------------------------------------------------------------

QByteArray PrintfComandi::Centesimi(Currency valore) { return num(valore.roundedEven(2).raw() / 100); }

// Seven significant digits hide the noise of widening a float: 0.1f prints as 0.1, not
// 0.10000000149. The zero before the point is then dropped, so 0.5 goes out as ".5" and -0.25 as
// "-.25", while 1.5 is unchanged.
QByteArray PrintfComandi::Quantita(float qta)
{
    QByteArray s = QByteArray::number(double(qta), 'g', 7);
    if (s.startsWith("0."))
        s.remove(0, 1);
    else if (s.startsWith("-0."))
        s.remove(1, 1);
    return s;
}

// Day, month and year take two digits each with no separators, so the century is not sent. An
// invalid date gives an empty field.
QByteArray PrintfComandi::Data(const QDateTime &d) { return d.toString(QStringLiteral("ddMMyy")).toLatin1(); }

// The text is cut first and padded second, so the result is exactly `larghezza` bytes: "BAR" at
// width 12 is followed by nine spaces. Widths count bytes, so the text must already be encoded for
// the printer.
QByteArray PrintfComandi::Riempi(const QByteArray &testo, int larghezza)
{
    return testo.left(larghezza).leftJustified(larghezza, ' ');
}

// --- Pending row and discounts ------------------------------------------------------------

void PrintfComandi::ScartaRigaSospesa()
{
    // An empty m_rigaSospesa is the mark for "no row held". The department, amount and description
    // of the last row sold are left alone, because the gift row and PagamentoSpeciale read them
    // after the held row is gone.
    m_rigaSospesa.clear();
    m_scontoValoreSospeso = Currency();
    m_scontoSospeso = 0;
}

long PrintfComandi::InviaRigaSospesa()
{
    if (m_rigaSospesa.isEmpty())
        return StatoEcr::Fatto;
    // The row and its discounts are copied and then cleared before anything is sent. A command
    // that fails or throws therefore cannot leave the row behind to be sent a second time by the
    // next member.
    const QByteArray riga = m_rigaSospesa;
    const Currency valore = m_scontoValoreSospeso;
    const float percento = m_scontoSospeso;
    ScartaRigaSospesa();
    long r = InviaComando(kAzione, riga);
    // The discount follows only a row that was accepted; sent after a refused one, it would act on
    // whatever the printer took before it.
    if (r == 0)
        r = InviaSconto(valore, percento);
    return r;
}

long PrintfComandi::InviaSconto(Currency valore, float percento)
{
    if (percento > 0)
        return InviaComando(kAzione, "%/*" + QByteArray::number(double(percento), 'f', 2));
    if (percento < 0)
        return InviaComando(kAzione, "%+/*" + QByteArray::number(double(-percento), 'f', 2));
    if (valore > Currency())
        return InviaComando(kAzione, "V/*" + Centesimi(valore));
    if (valore < Currency())
        return InviaComando(kAzione, "V+/*" + Centesimi(-valore));
    return StatoEcr::Fatto;
}

QByteArray PrintfComandi::DatiRiga(float Qta, Currency Prezzo, int Reparto, const QByteArray &descrizione) const
{
    QByteArray d = "R" + num(Reparto) + "/$" + Centesimi(Prezzo);
    if (Qta != 1.0f)
        d += "/*" + Quantita(Qta);
    if (!descrizione.isEmpty())
        d += "/(" + descrizione + ")";
    return d;
}

// --- Receipt ---------------------------------------------------------------------------

long PrintfComandi::InviaLotteria(const QString &CodiceLotteria)
{
    // A missing code, or one with nothing left after cleaning, counts as success and sends
    // nothing, so a receipt without a lottery code opens normally.
    const QByteArray codice = protocollo::CodiceSicuro(CodiceLotteria.trimmed(), kMaxCodiceLotteria);
    if (codice.isEmpty())
        return StatoEcr::Fatto;
    return InviaComando(kAzione, "\"/?L/$1/(" + Riempi(codice, kMaxCodiceLotteria) + ")");
}

// A row still pending from a receipt that was never closed belongs to that
// receipt, not to this one.
long PrintfComandi::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    // The close prints the barcode queue without emptying it; the two openings, fiscal and
    // non-fiscal, are what empty it. Without this line the previous receipt's barcodes would be
    // printed again.
    m_barcode.clear();
    ScartaRigaSospesa();
    ImpostaChiave(QStringLiteral("R"));
    // No opening command is sent as such: beyond the key position, only the lottery code goes out
    // here, and only in RT mode.
    if (Stato().ModoRT)
        return InviaLotteria(CodiceLotteria);
    return StatoEcr::Fatto;
}

// The new row is held, not sent, so the result speaks of the previous row. A refusal of this row
// is reported by whichever later call sends it. When the previous row fails, the new one is still
// held and the failure is answered at the end.
long PrintfComandi::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                              Currency ScontoValore, float Sconto)
{
    m_righeDopoSubtotale = true;
    // The return key acts on the row that follows it: the row still held
    // goes out first, or the printer would take that sold row as returned.
    const long r = InviaRigaSospesa();
    // The return key must be the last command before its row. If it is refused, the row is not
    // held at all, since it would otherwise go out later as an ordinary one.
    if (Qta < 0) {
        const long reso = InviaComando(kAzione, "r");
        if (reso != 0)
            return reso;
    }
    const QByteArray descrizione = PulisciTesto(Descrizione);
    m_rigaSospesa = DatiRiga(Qta, Prezzo, Reparto, descrizione);
    m_scontoValoreSospeso = ScontoValore;
    m_scontoSospeso = Sconto;
    // Only a sale updates the memory of the last row, so a return never supplies the data of a
    // gift row or special payment. The amount is that of the whole row: 3 at 1.25 is kept as 3.75.
    if (Qta > 0) {
        m_importoUltimaRiga = Prezzo.times(double(Qta)).rounded(4);
        m_repartoUltimaRiga = Reparto;
        m_descrizioneUltimaRiga = descrizione;
    }
    return r;
}

// The held row is replaced, not followed, by the gift row: it is never sent, and its discount is
// dropped with it. The gift row has no quantity and carries the full amount instead, so 2 pieces
// at 1.50 in department 1 start with "R1/$300/&1". This works only while the row is still held,
// before a member that flushes it.
long PrintfComandi::InviaRigaOmaggio()
{
    const QByteArray d = "R" + num(m_repartoUltimaRiga) + "/$" + Centesimi(m_importoUltimaRiga) + "/&1/("
                         + m_descrizioneUltimaRiga + ")";
    const long r = InviaComando(kAzione, d);
    ScartaRigaSospesa();
    return r;
}

long PrintfComandi::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // The held row must be on the printer before "S", or the subtotal would not include it.
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    m_righeDopoSubtotale = false;
    const long r = InviaComando(kAzione, "S");
    if (r != 0)
        return r;
    // The discount comes right after an accepted "S" so that it acts on the subtotal; after a
    // refused one it would fall on the last row, which is why the failure returns first.
    return InviaSconto(ScontoValore, Sconto);
}

// Numbers 1 and 2 pass unchanged. With fewer than five totalisers every other number becomes 3;
// otherwise numbers above the printer's count are brought down to it. With EXTEND_TOTAL at 7, 5
// stays 5 and 9 becomes 7; with EXTEND_TOTAL at 3, both become 3.
int PrintfComandi::TotalizzatoreGenerico(int TotNum) const
{
    const int e = Imp().EXTEND_TOTAL;
    if (TotNum == 1 || TotNum == 2)
        return TotNum;
    if (e < 5)
        return 3;
    return TotNum <= e ? TotNum : e;
}

// A totaliser configured in the state comes first, and the fixed defaults serve only when none is
// set. The defaults for "A" and "R" depend on the printer: both are 3 with fewer than five
// totalisers, else 4 and 5.
int PrintfComandi::Totalizzatore(const QString &TotType, int TotNum, bool &buoniPasto)
{
    MappaTotalizzatori &t = Stato().Totalizzatori;
    const int e = Imp().EXTEND_TOTAL;
    buoniPasto = false;
    if (TotType == QLatin1String("C"))
        return t.CONTANTE > 0 ? t.CONTANTE : 1;
    if (TotType == QLatin1String("N"))
        return t.NONPAGATO > 0 ? t.NONPAGATO : 2;
    if (TotType == QLatin1String("B"))
        return t.BANCOMAT > 0 ? t.BANCOMAT : 3;
    if (TotType == QLatin1String("A"))
        return t.ASSEGNI >= 1 ? t.ASSEGNI : (e < 5 ? 3 : 4);
    if (TotType == QLatin1String("R"))
        return t.CARTE >= 1 ? t.CARTE : (e < 5 ? 3 : 5);
    // The remaining kinds share one rule, so the pointer selects the slot of the map to be read
    // and, if needed, filled in.
    int *voce = nullptr;
    if (TotType == QLatin1String("CM"))
        voce = &t.CM;
    else if (TotType == QLatin1String("CS"))
        voce = &t.CS;
    else if (TotType == QLatin1String("CF"))
        voce = &t.CF;
    else if (TotType == QLatin1String("SN"))
        voce = &t.SN;
    else if (TotType == QLatin1String("SP"))
        voce = &t.SP;
    else if (TotType == QLatin1String(TipoTotale::TicketRestaurant)) {
        voce = &t.TK;
        buoniPasto = true;
    }
    // A kind with no slot relies on the number given by the caller.
    if (!voce)
        return TotalizzatoreGenerico(TotNum);
    // An unset slot takes the unpaid totaliser, and the value is stored in the shared state, not
    // just used for this payment. Changing NONPAGATO later does not alter a slot already filled
    // this way.
    if (*voce == 0)
        *voce = t.NONPAGATO;
    return *voce;
}

long PrintfComandi::InviaTotale(Currency Importo, const QString &TotType, int TotNum)
{
    // A payment after a row that did not go out would pay a receipt the
    // printer holds short.
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    // A subtotal precedes the first payment when rows were entered since the last one. The flag
    // then goes down, so further payments of a split receipt do not repeat it. The row was flushed
    // just above, so InviaSubtotale finds none to send.
    if (m_righeDopoSubtotale) {
        InviaSubtotale(Currency(), 0);
        m_righeDopoSubtotale = false;
    }
    // After a return opened on this same printer, the first payment goes out without an amount.
    // The flag serves once: later payments carry theirs again.
    if (m_resoAperto) {
        Importo = Currency();
        m_resoAperto = false;
    }
    bool buoniPasto = false;
    const int n = Totalizzatore(TotType, TotNum, buoniPasto);
    QByteArray d = "T" + num(n);
    // Zero and negative amounts are left out of the command. A cash payment of 5.00 on totaliser 1
    // is "T1/$500", and without an amount just "T1".
    if (Importo > Currency())
        d += "/$" + Centesimi(Importo);
    // For meal tickets TotNum does not choose the totaliser; it travels as a field of its own, so
    // 3 adds "/&3".
    if (buoniPasto && TotNum > 0)
        d += "/&" + num(TotNum);
    return InviaComando(kAzione, d);
}

void PrintfComandi::InviaBarcodeInCoda()
{
    for (const auto &[tipo, codice] : m_barcode) {
        // A type the printer has no code for is not printed rather than
        // printed under another type.
        const char *c = codiceBarcode(tipo);
        if (!c)
            continue;
        // A barcode that is refused or throws must not stop the ones after it, nor the close that
        // follows, so both outcomes are dropped.
        try {
            InviaComando(kAzione, "\"/$" + QByteArray(c) + "/(" + TestoGrezzo(codice) + ")");
        } catch (const AppError &) {
        }
    }
}

long PrintfComandi::InviaChiusuraScontrino(long)
{
    // The last row goes out with its receipt, not with the next customer's.
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    // The barcodes go before "c" because they belong to the receipt that this command ends.
    InviaBarcodeInCoda();
    const long r = InviaComando(kAzione, "c");
    StoreRtDocNumber(Stato(), QStringLiteral("00000000"), MatricolaEcr);
    return r;
}

long PrintfComandi::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    const QByteArray codice = protocollo::CodiceSicuro(CodiceFiscale, kMaxCodiceFiscale);
    return InviaComandoRiservato(kAzione, "\"/?C/(" + codice + ")", codice);
}

// The held row goes out first so that the line prints below it. This happens even when the text
// turns out empty after cleaning, so from here on the row can no longer be made a gift by dropping
// it.
long PrintfComandi::InviaTesto(const QString &Testo)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    const QByteArray testo = PulisciTesto(Testo);
    if (testo.isEmpty())
        return StatoEcr::Fatto;
    return InviaComando(kAzione, "\"/(" + testo + ")");
}

long PrintfComandi::InviaBarcode(const QString &Barcode)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    return InviaBarcodeEx(QStringLiteral("EAN13"), 10, true, Barcode);
}

// Nothing about the barcode is sent yet: the result concerns only the held row. An unknown type is
// also accepted here and is skipped when the queue is printed. The height and the readable-text
// choice are not used, so the values InviaBarcode passes for them have no effect.
long PrintfComandi::InviaBarcodeEx(const QString &BarcodeType, int, bool, const QString &Barcode)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    m_barcode.emplace_back(BarcodeType, Barcode);
    return StatoEcr::Fatto;
}

// The row uses the department of the last sale and is sent at once. It is neither held nor
// remembered, so it cannot become a gift row, and it does not by itself call for a subtotal before
// the payment.
long PrintfComandi::PagamentoSpeciale(Currency Importo, const char *coda)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    return InviaComando(kAzione, "R" + num(m_repartoUltimaRiga) + "/$" + Centesimi(Importo) + coda);
}

long PrintfComandi::BuonoMonouso(Currency Importo) { return PagamentoSpeciale(Importo, "&3/(USO BUONO)"); }

long PrintfComandi::StornoAcconto(Currency Importo) { return PagamentoSpeciale(Importo, "&2/(ACCONTO)"); }

long PrintfComandi::ScontoPagare(Currency Importo)
{
    const long sospesa = InviaRigaSospesa();
    if (sospesa != 0)
        return sospesa;
    // The "SP" kind has its own slot in the totaliser map, so the 0 is not used to choose one.
    // Going through InviaTotale also brings the subtotal that must precede a payment.
    return InviaTotale(Importo, QStringLiteral("SP"), 0);
}

long PrintfComandi::InviaIntestazione(const QStringList &Righe)
{
    // Header lines are programmed with the key at "P". Whatever happens, the key is put back to
    // "R" before returning, even when "P" itself was refused.
    long r = ImpostaChiave(QStringLiteral("P"));
    if (r == 0) {
        for (int i = 0; i < kRigheIntestazione && i < Righe.size(); ++i)
            r = InviaComando(kProgrammazione, ">/?H/$" + num(i + 1) + "/(" + PulisciTesto(Righe.at(i)) + ")");
    }
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

long PrintfComandi::InviaCourtesy(const QStringList &Righe)
{
    long r = ImpostaChiave(QStringLiteral("P"));
    if (r == 0) {
        for (int i = 0; i < kRigheCortesia; ++i) {
            // A line missing from the list is sent empty, so that a shorter message does not leave
            // the second line of an earlier one in place.
            const QByteArray testo = i < Righe.size() ? PulisciTesto(Righe.at(i)) : QByteArray();
            r = InviaComando(kProgrammazione, ">/?t/$" + num(i + 1) + "/(" + testo + ")");
        }
    }
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

long PrintfComandi::ClearDisplay() { return InviaComando(kAzione, "K"); }

// The display members answer success without sending anything, so a caller can use them on this
// printer without handling a refusal.
long PrintfComandi::Display(const QString &, const QString &, int) { return StatoEcr::Fatto; }

long PrintfComandi::InviaVarCourtesy(const QString &) { return StatoEcr::Fatto; }

// --- Closings and reports ------------------------------------------------------------------

QString PrintfComandi::FileUltimaChiusura() const
{
    // The prefix is joined directly to the name, so it must end in a separator to mean a folder.
    // With the prefix "DATI/" and EcrImpostato true the name is "DATI/LASTCHIUSURA-1.TXT", which
    // is relative and so is placed under the program folder.
    const QString nome = Stato().EcrUltimaChiusura + QStringLiteral("LASTCHIUSURA")
                         + (Stato().EcrImpostato ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral(".TXT");
    if (QFileInfo(nome).isRelative())
        return QDir(AppPaths::programFolder()).filePath(nome);
    return nome;
}

long PrintfComandi::InviaChiusuraFiscale()
{
    long r = ImpostaChiave(QStringLiteral("Z"));
    // "C10" is also what the VAT journal and the totals report send. The key position alone makes
    // the difference: "Z" here, "X" there, so this must not run unless the key was accepted.
    if (r == 0)
        r = InviaComando(kAzione, "C10");
    ImpostaChiave(QStringLiteral("R"));
    // The closing record says a closing was made: never after a failed one.
    if (r != 0 || !Stato().ModoRT)
        return r;
    r = InviaComando(kLettura, "</?7");
    if (r != 0)
        return r;
    // QSaveFile writes to a temporary file and replaces the record only on commit, so a failed
    // write leaves the previous record whole. Four bytes of the answer are kept, skipping the
    // first two: an answer starting "AB0123" gives "0123".
    QSaveFile file(FileUltimaChiusura());
    if (!file.open(QIODevice::WriteOnly) || file.write(UltimaRisposta.mid(2, 4) + "\r\n") < 0 || !file.commit()) {
        // By this point the printer has already made the closing. This failure concerns only the
        // record on disk, so it is not a reason to close again.
        Stato().MessaggioEcr = QStringLiteral("Impossibile scrivere ") + file.fileName();
        return StatoEcr::Fallito;
    }
    return StatoEcr::Fatto;
}

// The key goes back to the register position after the journal too: a key
// left at "X" would refuse the next receipt.
long PrintfComandi::InviaGiornaleIVA()
{
    long r = ImpostaChiave(QStringLiteral("X"));
    if (r == 0)
        r = InviaComando(kAzione, "C10");
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

// The commands are the same as those of InviaGiornaleIVA, so both members produce the same report
// on these printers.
long PrintfComandi::InviaRapportoTotali()
{
    long r = ImpostaChiave(QStringLiteral("X"));
    if (r == 0)
        r = InviaComando(kAzione, "C10");
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

// Only the two dates select what is printed; the kind and the number range are not part of the
// command.
long PrintfComandi::StampaDGFE(long, const QDateTime &StartData, const QDateTime &EndData, long, long)
{
    ImpostaChiave(QStringLiteral("Z"));
    const long r = InviaComando(kAzione, "C451/$1/&" + Data(StartData) + "/[" + Data(EndData));
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

// The command is fixed: neither the date nor the number reaches the printer.
long PrintfComandi::RistampaScontrino(const QDateTime &, int)
{
    ImpostaChiave(QStringLiteral("Z"));
    const long r = InviaComando(kAzione, "C453/$1");
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

// Every entry is checked before its data is read; a malformed one ends the
// programming with 1 and the key still goes back to the register position.
long PrintfComandi::ImpostaReparti(const QStringList &M)
{
    // Payment names ("T") are sent as they are read, while departments ("R") are collected and
    // sent after the VAT rates they point to. A malformed entry therefore stops all rates and
    // departments, but payment names ahead of it in the list are already programmed.
    long r = ImpostaChiave(QStringLiteral("P"));
    if (r != 0) {
        ImpostaChiave(QStringLiteral("R"));
        return r;
    }
    // The optional separates an index given no rate, which is left untouched on the printer, from
    // a rate of zero, which is programmed. When several departments give a rate for the same
    // index, the last one stands.
    std::array<std::optional<long long>, kAliquote> aliquote;
    std::vector<QByteArray> reparti;
    for (const QString &voce : M) {
        const int uguale = voce.indexOf(QLatin1Char('='));
        if (uguale < 0) {
            r = StatoEcr::Fallito;
            break;
        }
        const QString sinistra = voce.left(uguale);
        const QString destra = voce.mid(uguale + 1);
        const QString tipo = sinistra.trimmed().left(1).toUpper();
        const std::optional<int> numero = intero(sinistra.mid(1), -32768, 32767);
        if (tipo == QLatin1String("T")) {
            if (!numero || *numero < 1 || *numero > 3) {
                r = StatoEcr::Fallito;
                break;
            }
            QString nome = destra;
            // The ",C" ending is a mark, not part of the name: it selects the other set of flags
            // and is taken off before the name is padded.
            const bool contanti = nome.endsWith(QLatin1String(",C"));
            if (contanti)
                nome.remove(QLatin1String(",C"));
            const QByteArray d = "T" + num(*numero) + (contanti ? "/?A/$0/&0/[1/(" : "/?A/$1/&1/[0/(")
                                 + Riempi(TestoGrezzo(nome.trimmed()), kLarghezzaNome) + ")";
            r = InviaComando(kProgrammazione, d);
            if (r != 0)
                break;
        } else if (tipo == QLatin1String("R")) {
            if (!numero || *numero < 1 || *numero > 10) {
                r = StatoEcr::Fallito;
                break;
            }
            const QStringList campi = destra.split(QLatin1Char(','));
            // A department needs exactly name, rate and VAT index; any other count answers 5,
            // unlike the other malformed entries.
            if (campi.size() != 3) {
                r = 5;
                break;
            }
            const std::optional<int> indice = intero(campi.at(2), 0, kAliquote - 1);
            if (!indice) {
                r = StatoEcr::Fallito;
                break;
            }
            if (!campi.at(1).isEmpty())
                aliquote[size_t(*indice)] = std::llround(ValEcr(campi.at(1)) * 100);
            reparti.push_back("R" + num(*numero) + "/?A/*" + num(*indice) + "/("
                              + Riempi(TestoGrezzo(campi.at(0).trimmed()), kLarghezzaNome) + ")/&9999999/[0/]0");
        } else {
            r = StatoEcr::NonSupportato;
        }
    }
    if (r == 0) {
        for (int i = 0; i < kAliquote && r == 0; ++i) {
            if (aliquote[size_t(i)])
                r = InviaComando(kProgrammazione, ">/?V/$" + num(i) + "/*" + num(*aliquote[size_t(i)]));
        }
        for (size_t i = 0; i < reparti.size() && r == 0; ++i)
            r = InviaComando(kProgrammazione, reparti[i]);
    }
    ImpostaChiave(QStringLiteral("R"));
    return r;
}

// --- RT voids and returns --------------------------------------------------------------------

bool PrintfComandi::StessaStampante(const QString &LocMatricola) const
{
    // An empty serial number is taken to mean this printer.
    return LocMatricola.isEmpty() || LocMatricola == MatricolaEcr;
}

long PrintfComandi::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency,
                                     const QString &LocMatricola, const QString &)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    // A void of this printer's own document answers AnnulloStessaStampante on success instead of
    // Fatto, so the caller can tell the two cases apart. Closing 12 and document 34 end the
    // command with "/[12/]34".
    if (StessaStampante(LocMatricola)) {
        const long r = InviaComando(kAzione, "k/&" + Data(DataSco) + "/[" + num(NumChiusura) + "/]" + num(NumSco));
        return r != 0 ? r : StatoEcr::AnnulloStessaStampante;
    }
    // For a document of another printer the command adds "/!0" and that printer's serial number,
    // and success is the plain result of the command.
    return InviaComando(kAzione, "k/&" + Data(DataSco) + "/!0/[" + num(NumChiusura) + "/]" + num(NumSco) + "/("
                                     + protocollo::CodiceSicuro(LocMatricola, -1) + ")");
}

long PrintfComandi::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                             const QString &LocMatricola, const QString &)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    const QByteArray d = "r/&" + Data(DataSco) + "/[" + num(NumChiusura) + "/]" + num(NumSco);
    if (StessaStampante(LocMatricola)) {
        const long r = InviaComando(kAzione, d);
        // This makes the next InviaTotale leave out its amount. A return of another printer's
        // document does not set it, so that payment keeps its amount.
        m_resoAperto = true;
        return r;
    }
    return InviaComando(kAzione, d + "/(" + protocollo::CodiceSicuro(LocMatricola, -1) + ")");
}

// An unknown reference kind is refused: nothing was opened on the printer.
long PrintfComandi::PerRiferimento(char modo, const QDateTime &DataSco, const QString &Valore)
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    const QString v = Valore.toUpper();
    const char *codice = v == QLatin1String("POS") ? "/!1"
                         : v == QLatin1String("VR") ? "/!2"
                         : v == QLatin1String("ND") ? "/!3"
                                                    : nullptr;
    if (!codice)
        return StatoEcr::FuoriIntervallo;
    // Every refusal is answered as a document not found; the printer's own result code is not
    // passed on. AnnulloResoAperto is raised only after the printer has accepted the command.
    if (InviaComando(kAzione, QByteArray(1, modo) + "/&" + Data(DataSco) + codice) != 0)
        return StatoEcr::DocumentoNonTrovato;
    Stato().AnnulloResoAperto = true;
    return StatoEcr::Fatto;
}

long PrintfComandi::AnnullaDocumentoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &)
{
    return PerRiferimento('k', DataSco, Valore);
}

long PrintfComandi::InviaAperturaPraticaResoSpeciale(const QDateTime &DataSco, const QString &Valore, const QString &)
{
    return PerRiferimento('r', DataSco, Valore);
}

// --- Non-fiscal document, drawer, payment kinds ------------------------------------------------

long PrintfComandi::InviaAperturaScontrinoNF(long)
{
    m_barcode.clear();
    // The same "o" opens and closes the non-fiscal document, so the two members must be called in
    // strict alternation.
    return InviaComando(kAzione, "o");
}

long PrintfComandi::InviaChiusuraScontrinoNF(long)
{
    InviaBarcodeInCoda();
    return InviaComando(kAzione, "o");
}

long PrintfComandi::InviaAperturaCassetto() { return InviaComando(kAzione, "C86"); }

QStringList PrintfComandi::GetOrdineTotali()
{
    // The kinds "1" to "9" have no branch of their own in Totalizzatore: the number used is
    // TotNum, fitted to the printer by TotalizzatoreGenerico.
    return {QStringLiteral("A"),  QStringLiteral("B"),  QStringLiteral("R"),  QStringLiteral("N"),
            QStringLiteral("C"),  QStringLiteral("CM"), QStringLiteral("CS"), QStringLiteral("CF"),
            QStringLiteral("SN"), QStringLiteral("TR"), QStringLiteral("1"),  QStringLiteral("2"),
            QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),
            QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9")};
}
