// The Custom RT command members: every member builds its frames' data and
// leaves the exchange, the answer and the error codes to the link. Texts from
// outside (descriptions, codes, header and courtesy lines, barcodes) are made
// fit for a frame by TestoStampante before they are framed, whatever the
// cleaning level of the settings.
#include "fiscal/drivers/custom/CustomRtComandi.h"

#include "fiscal/modFiskora.h"
#include "platform/Ansi.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <QLocale>
#include <cmath>

namespace {

// The header frames and the tax-code block at the close declare this length as 32, so the lines
// built for them must be exactly this long.
constexpr int kLarghezzaTesto = 32;         // characters of a printed line
constexpr int kLarghezzaDescrizione = 22;   // characters of a sale description
constexpr int kLarghezzaDisplay = 20;
// The length field of a text is two digits: longer texts would shift the frame.
constexpr int kMaxCampo = 99;

// This text holds an accented letter and is stored as UTF-8, so it must be turned into a QString
// with fromUtf8, not fromLatin1.
const char kTestoAnteprimaAnnullo[] =
    "Verificare lo scontrino: se è corretto premere 'Si' per effettuare l'annullamento, premere 'No' in caso "
    "contrario";
const char kTestoAttendiStampa[] = "Attendere il termine della stampa prima di proseguire.";

// A negative count gives an empty text, so callers may subtract lengths without checking them
// first.
QString spazi(int n) { return QString(std::max(0, n), QLatin1Char(' ')); }

// `sinistra`, blanks, and `destra` at the right end of `larghezza` characters.
QString allinea(const QString &sinistra, const QString &destra, int larghezza)
{
    // When the two texts together are longer than `larghezza` they are joined with no blank
    // between them, and the result is longer than asked.
    return sinistra + spazi(larghezza - int(sinistra.size()) - int(destra.size())) + destra;
}

// Takes off the zeros after the separator, and the separator too when nothing follows it: "1,5000"
// gives "1,5" and "10,0000" gives "10". A text with no separator is left alone, otherwise "100"
// would become "1".
QString senzaZeri(QString t, QChar separatore)
{
    if (t.contains(separatore)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(separatore))
            t.chop(1);
    }
    return t;
}

// A number as the printer's texts show it: the shop's decimal separator, no
// grouping, no trailing zeros, single precision (quantities, percentages).
QString decimale(float v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Seven significant digits hide the noise of a float widened to double: 0.1f prints as 0.1
    // with the locale's separator, not as 0.1000000015.
    return l.toString(double(v), 'g', 7);
}
QString decimale(Currency v) { return senzaZeri(v.format(4), QLatin1Char(',')); }

// The signed-number text: a blank before a value that is not negative, "."
// as separator, no trailing zeros (10 gives " 10", 1.5 gives " 1.5").
QString segnato(float v)
{
    const QString t = QString::number(double(v), 'g', 7);
    return v >= 0 ? QLatin1Char(' ') + t : t;
}
QString segnato(Currency v)
{
    const QString t = senzaZeri(v.formatPlain(4), QLatin1Char('.'));
    return v >= Currency() ? QLatin1Char(' ') + t : t;
}
QString segnato(long v) { return v >= 0 ? QLatin1Char(' ') + QString::number(v) : QString::number(v); }

// "#0.00" and "#,##0.00".
QString dueDecimali(Currency v) { return v.format(2); }
// The percentage passes through the money type only to share its two-decimal format.
QString dueDecimali(float v) { return Currency::fromDouble(double(v)).format(2); }
QString migliaia(Currency v) { return v.format(2, true); }

QByteArray ansi(const QString &t) { return ToAnsi(t); }

// The thirtieth of December 1899 is day zero of OLE dates, which callers may pass to mean that no
// date was given.
bool dataVuota(const QDateTime &d)
{
    return !d.isValid() || d.date() == QDate(1899, 12, 30);
}

// Ties a payment type to the totaliser number sent to the printer and to the name that an override
// of DatiTotalizzatore may put in the frame.
struct Totalizzatore
{
    const char *tipo;
    int numero;
    const char *nome;
};
// Searched by InviaTotale only when payments are prefixed. "N" and "CM" share totaliser 7; a type
// that is not listed here keeps the caller's TotNum as its number and has an empty name.
const Totalizzatore kTotalizzatori[] = {
    {"C", 1, "CONTANTE"},        {"A", 2, "ASSEGNO"},          {"R", 3, "CARTA CREDITO"},
    {"B", 8, "BANCOMAT"},        {"N", 7, "CREDITO MERCI"},    {"CM", 7, "CREDITO MERCI"},
    {"CS", 50, "CREDITO SERVIZI"}, {"CF", 51, "SEGUE FATTURA"}, {"SN", 52, "CREDITO SSN"},
    {"TR", 5, "TICKET RESTAURANT"}, {"SP", 53, "SCONTO A PAGARE"},
};

// The labels of the payments printed in a non-fiscal document.
QString etichettaTesto(const QString &tipo, int numero)
{
    static const std::pair<const char *, const char *> etichette[] = {
        {"C", "CONTANTE"},          {"A", "ASSEGNI"},           {"R", "CARTE.CRED."},
        {"B", "BANCOMAT"},          {"N", "CREDITO"},           {"CM", "NON PAGATO MERCE"},
        {"CS", "NON PAGATO SERVIZI"}, {"CF", "NON PAGATO FATTURE"}, {"SN", "NON PAGATO SSN"},
        {"TR", "TICKET RESTAURANT"},
    };
    for (const auto &[t, e] : etichette)
        if (tipo == QLatin1String(t))
            return QString::fromLatin1(e);
    // A type with no label is named by its number, so number 2 prints "TOTALE 2"; with number zero
    // it counts as cash.
    return numero != 0 ? QStringLiteral("TOTALE ") + QString::number(numero) : QStringLiteral("CONTANTE");
}

} // namespace

CustomRtComandi::CustomRtComandi(EcrState &stato, long modello, std::unique_ptr<CustomRtScambio> scambio)
    : CustomRtLink(stato, modello, std::move(scambio))
{
}

// Only the opening takes the lottery code; the void and the return of a
// past receipt have no place for it on these printers.
bool CustomRtComandi::PrendeCodiceLotteria(MembroLotteria membro) const
{
    return membro == MembroLotteria::InviaAperturaScontrino;
}

// --- Number forms --------------------------------------------------------------

QByteArray CustomRtComandi::Cifre(long long n, int cifre)
{
    // A negative number keeps its sign in front of the digits, as the
    // number patterns write it; the printer refuses such a field.
    const QByteArray t = QByteArray::number(n < 0 ? -n : n).rightJustified(cifre, '0');
    // Padding widens but never cuts: 7 in four places gives "0007", while 12345 keeps its five
    // digits and would shift the fields after it. The caller has to keep the value within the
    // field.
    return n < 0 ? '-' + t : t;
}

// Turns the four-decimal money value into whole cents: 12.50 is held as 125000, divided by 100
// gives 1250, and the field is "000001250".
QByteArray CustomRtComandi::Importo(Currency valore)
{
    return Centesimi(valore.rounded(2).raw() / (Currency::kScale / 100));
}

QByteArray CustomRtComandi::Centesimi(long long cents) { return Cifre(cents, 9); }

// An invalid date gives an empty text, not six blanks or zeros, so the frame would be six
// characters shorter.
QByteArray CustomRtComandi::Data(const QDateTime &d) { return ansi(d.toString(QStringLiteral("ddMMyy"))); }

// The length is counted on the bytes after cleaning and conversion, so the text must be final when
// it comes here. An empty text gives "00"; one above ninety-nine bytes would need a third digit.
QByteArray CustomRtComandi::ConLunghezza(const QByteArray &testo) { return Cifre(testo.size(), 2) + testo; }

// Gives exactly `larghezza` bytes, cutting or padding at the right, for the fields whose length is
// written as a constant in the frame.
QByteArray CustomRtComandi::Riempi(const QByteArray &testo, int larghezza)
{
    return testo.left(larghezza).leftJustified(larghezza, ' ');
}

// --- Opening ---------------------------------------------------------------------

long CustomRtComandi::PreparaApertura()
{
    // The shared first part of a fiscal opening, used by the network driver too. What an earlier
    // document left is dropped before the printer is asked for its status, so even a failed
    // opening carries no old tax code or courtesy text forward.
    TestoCortesia.clear();
    CodiceFiscaleCliente.clear();
    ResoAperto = false;
    DocumentoNFAperto = false;
    // A serial number that begins with dashes counts as not yet read. AnnullaDocumento compares it
    // later with the number of the receipt to void.
    if (MatricolaEcr.startsWith(QLatin1String("-----")))
        MatricolaEcr = GetSerialNo();
    ScriviDisplay(QString(), QString());
    return VerificaStatoEcr();
}

// No command opens the receipt: the printer opens it with the first line.
long CustomRtComandi::InviaAperturaScontrino(long, const QString &CodiceLotteria)
{
    // The lottery code goes out before the drawer opens, and a refused code keeps the drawer shut;
    // CUSTOM_IP overrides this member to do it the other way round.
    long r = PreparaApertura();
    if (r == 0 && Stato().ModoRT && !CodiceLotteria.trimmed().isEmpty())
        r = InviaComando("3", "019", "08" + Riempi(TestoStampante(CodiceLotteria, 8), 8));
    // With the setting at 2 the drawer opens with the receipt; with 1 it opens after a successful
    // close.
    if (r == 0 && Imp().APRI_CASSETTO == 2)
        InviaAperturaCassetto();
    return r;
}

// --- Sale lines ------------------------------------------------------------------

long CustomRtComandi::InviaRiga(float Qta, Currency Prezzo, int Reparto, const QString &Descrizione,
                                Currency ScontoValore, float Sconto)
{
    // The open document decides the route: a non-fiscal one takes the sale as printed text, and no
    // fiscal command is sent.
    if (DocumentoNFAperto)
        return rigaNonFiscale(Qta, Prezzo, Descrizione, ScontoValore, Sconto);

    // Always 22 bytes, because the frame states that length whatever the description; the display
    // line below also takes its first 12 bytes from here.
    const QByteArray descrizione = Riempi(TestoStampante(Descrizione, kLarghezzaDescrizione), kLarghezzaDescrizione);
    const QByteArray reparto = Cifre(Reparto, 2);
    // The amount is without sign, since the command and its type tell a sale from a return: "001"
    // with type 1 against "101" with type 9.
    const Currency importo = Prezzo.times(std::fabs(double(Qta)));
    const QByteArray lunghezza = Cifre(kLarghezzaDescrizione, 2);
    QString testoQuantita;
    long r = 0;
    if (Qta > 0) {
        // The quantity line comes before the sale and is left out for a single piece. Three pieces
        // at 2.50 first print "3 x 2,50", then the sale carries 7.50 as "000000750".
        if (Qta != 1.0f) {
            testoQuantita = decimale(Qta) + QStringLiteral(" x ") + dueDecimali(Prezzo);
            r = InviaComando("3", "002", "1" + lunghezza + Riempi(ansi(testoQuantita), kLarghezzaDescrizione));
        }
        if (r == 0)
            r = InviaComando("3", "001", "1" + reparto + lunghezza + descrizione + Importo(importo));
    } else {
        // A return prints its quantity line even for one piece, so the word "Reso" is always on
        // paper before the amount.
        testoQuantita = QStringLiteral("Reso: ") + decimale(-Qta) + QStringLiteral(" x ") + dueDecimali(Prezzo);
        r = InviaComando("3", "002", "1" + lunghezza + Riempi(ansi(testoQuantita), kLarghezzaDescrizione));
        if (r == 0)
            r = InviaComando("3", "101", "9" + reparto + lunghezza + descrizione + Importo(importo));
    }

    QString testoModifica;
    if (r == 0) {
        QByteArray tipo;
        QByteArray valore;
        // Only one change is sent for a line: a percentage wins, and the value discount is looked
        // at only when the percentage is zero.
        if (Sconto > 0) {
            tipo = "3";
            testoModifica = (QStringLiteral("Sconto ") + segnato(Sconto) + QLatin1Char('%')).trimmed();
            // Amount times percentage is already in cents, because the division by 100 and the
            // turn into cents cancel out: 7.50 at 10 percent gives 75, sent as "000000075", which
            // is 0.75.
            valore = Centesimi(RoundCurrency(importo.times(double(Sconto)), 0).raw() / Currency::kScale);
        } else if (Sconto < 0) {
            // Type 2 is the surcharge. The negative percentage is turned round, so the amount
            // field stays positive and the type alone gives the direction.
            tipo = "2";
            testoModifica = (QStringLiteral("Magg. ") + segnato(-Sconto) + QLatin1Char('%')).trimmed();
            valore = Centesimi(RoundCurrency(importo.times(-double(Sconto)), 0).raw() / Currency::kScale);
        } else if (ScontoValore > Currency()) {
            tipo = "3";
            testoModifica = QStringLiteral("Sconto") + segnato(ScontoValore);
            valore = Importo(ScontoValore);
        } else if (ScontoValore < Currency()) {
            tipo = "2";
            testoModifica = QStringLiteral("Magg.") + segnato(-ScontoValore);
            valore = Importo(-ScontoValore);
        }
        // Sent after the line it changes, and only if that line was accepted; otherwise the
        // discount could fall on an earlier one.
        if (!tipo.isEmpty())
            r = InviaComando("3", "101", tipo + reparto + ConLunghezza(ansi(testoModifica)) + valore);
    }

    const QString riga1 = FromAnsi(descrizione.left(12)) + decimale(importo.rounded(2));
    // The second display line prefers the discount or surcharge over the quantity, and stays empty
    // for one piece at full price.
    ScriviDisplay(riga1, !testoModifica.isEmpty() ? testoModifica : testoQuantita.left(kLarghezzaDisplay));
    if (r != 0)
        AvvisoBlocco();
    return r;
}

// A sale line of a non-fiscal document, printed as text; the total of the
// document is kept here for its payments.
long CustomRtComandi::rigaNonFiscale(float Qta, Currency Prezzo, const QString &Descrizione, Currency ScontoValore,
                                     float Sconto)
{
    // The quantity keeps its sign here, unlike in the fiscal line, so a return lowers the
    // document's total.
    const Currency importo = RoundCurrency(Prezzo.times(double(Qta)), 2);
    if (InviaTesto(QStringLiteral("n. ") + decimale(Qta) + QStringLiteral(" X ") + dueDecimali(Prezzo)) != 0)
        return 0;
    // The total grows only once the quantity line was taken by the printer.
    TotaleNF += importo;

    Currency ultima;
    // Prints one change and adds it to the document's total. `valore` carries its sign: two pieces
    // at 5.00 less 10 percent pass -1.00, so TotaleNF grows by 9.00 in all.
    auto modifica = [&](const QString &testo, Currency valore) {
        InviaTesto(testo.leftJustified(21, QLatin1Char(' ')) + dueDecimali(valore));
        TotaleNF += valore;
        ultima = valore;
    };
    if (Sconto > 0)
        modifica(QStringLiteral("Sconto ") + decimale(Sconto) + QStringLiteral("% "),
                 -RoundCurrency(importo.percent(double(Sconto)), 2));
    // Percentage and value are tested separately here, while the fiscal line picks one of them.
    // The percentage is taken on the full amount of the line, not on what is left after another
    // change.
    if (ScontoValore > Currency())
        modifica(QStringLiteral("Sconto "), -ScontoValore);
    if (Sconto < 0)
        modifica(QStringLiteral("Magg. ") + decimale(-Sconto) + QStringLiteral("% "),
                 RoundCurrency(importo.percent(-double(Sconto)), 2));
    if (ScontoValore < Currency())
        modifica(QStringLiteral("Magg. "), -ScontoValore);

    const QString descrizione = FromAnsi(TestoStampante(Descrizione, kLarghezzaDescrizione));
    // The description closes the group of lines, with its amount at the right end: 22 characters
    // at most for the text leave ten for the amount.
    InviaTesto(allinea(descrizione, migliaia(importo + ultima), kLarghezzaTesto));
    return 0;
}

// Uses the layout of the "F" frames further down with type G: an empty text and a zero amount.
long CustomRtComandi::InviaRigaOmaggio() { return InviaComando("3", "001", "G00000000000"); }

// --- Subtotal --------------------------------------------------------------------

long CustomRtComandi::InviaSubtotale(Currency ScontoValore, float Sconto)
{
    // A non-fiscal document has no subtotal in the printer, so the total kept by rigaNonFiscale is
    // printed as text between two blank lines.
    if (DocumentoNFAperto) {
        if (InviaTesto(QStringLiteral(" ")) == 0
            && InviaTesto(allinea(QStringLiteral("Subtotale"), migliaia(TotaleNF), kLarghezzaDisplay)) == 0)
            InviaTesto(QStringLiteral(" "));
        return 0;
    }

    // The printer makes its subtotal first; the discount or surcharge that follows applies to it.
    long r = InviaComando("3", "003");
    QString testo;
    if (r == 0) {
        QByteArray tipo;
        QByteArray valore;
        if (Sconto != 0) {
            // The driver keeps no total of the fiscal lines, so a percentage needs the printer's
            // own figure, asked with a second command.
            r = InviaComando("1", "003");
            if (r == 0) {
                // The field holds cents and the money type counts ten-thousandths: 2000 becomes
                // 200000, which is 20.00. A field that is not a number reads as zero, and then no
                // change is sent.
                const Currency subtotale = Currency::fromRaw(Campo(45, 10).trimmed().toLongLong() * 100);
                if (subtotale > Currency()) {
                    // The result has the sign of the percentage: 20.00 at -5 gives -1.00, which
                    // the surcharge branch turns round before framing it.
                    const Currency modifica = subtotale.percent(double(Sconto));
                    if (Sconto > 0) {
                        tipo = "3";
                        testo = QStringLiteral("Sconto ") + dueDecimali(Sconto) + QLatin1Char('%');
                        valore = Importo(modifica);
                    } else {
                        tipo = "2";
                        testo = QStringLiteral("Magg. ") + dueDecimali(-Sconto) + QLatin1Char('%');
                        valore = Importo(-modifica);
                    }
                }
            }
        } else if (ScontoValore > Currency()) {
            tipo = "3";
            testo = QStringLiteral("Sconto ") + dueDecimali(ScontoValore);
            valore = Importo(ScontoValore);
        } else if (ScontoValore < Currency()) {
            tipo = "2";
            testo = QStringLiteral("Magg. ") + dueDecimali(-ScontoValore);
            valore = Importo(-ScontoValore);
        }
        // A change on the subtotal goes with "001" and without a department, whereas a change on a
        // line goes with "101" and the department of that line.
        if (!tipo.isEmpty())
            r = InviaComando("3", "001", tipo + ConLunghezza(ansi(testo)) + valore);
    }
    ScriviDisplay(QStringLiteral("Subtotale"), testo);
    if (r != 0)
        AvvisoBlocco();
    return r;
}

// --- Payments --------------------------------------------------------------------

QByteArray CustomRtComandi::DatiTotalizzatore(Currency &importo, int totalizzatore, int conteggio,
                                              const QString &) const
{
    // The amount is passed by reference so that an override may change it, as CUSTOM_IP does when
    // it splits tickets; InviaTotale then displays the changed amount. Here it stays as given.
    return Cifre(totalizzatore, 2) + Cifre(conteggio, 2) + "0100" + Importo(importo);
}

// Reads what is left to pay from the reply to the payment, so it must run straight after that
// command, before another exchange replaces the reply.
void CustomRtComandi::MostraPagamento(const QString &descrizione, Currency importo)
{
    const QString riga1 = allinea(descrizione, QLatin1Char(' ') + dueDecimali(importo), kLarghezzaDisplay);
    const Currency resto = Currency::fromRaw(Campo(9, 10).trimmed().toLongLong() * 100);
    // A positive rest is still owed; zero or less is the change to give back, shown without its
    // sign. A reply of -350 shows 3,50 beside "RESTO".
    const QString riga2 = resto > Currency()
                              ? allinea(QStringLiteral("da pagare: "), dueDecimali(resto), kLarghezzaDisplay)
                              : allinea(QStringLiteral("RESTO: "), dueDecimali(-resto), kLarghezzaDisplay);
    ScriviDisplay(riga1, riga2);
}

long CustomRtComandi::InviaTotale(Currency Importo_, const QString &TotType, int TotNum)
{
    // During a return or a void payments are dropped and answered as done, unless the settings
    // want them on refunds and do not forbid the tender.
    if ((ResoAperto || Stato().AnnulloResoAperto) && (!Imp().PAYMENTS_ON_REFUND || Imp().NO_TENDER_ON_REFUND))
        return 0;
    if (DocumentoNFAperto)
        return pagamentoTesto(Importo_, TotType, TotNum);

    long r;
    QString descrizione;
    // Prefixed payments send a totaliser number with one command for all types; the other branch
    // sends a description and picks the command by kind. In the prefixed case `descrizione` stays
    // empty, so the display shows the amount alone.
    if (Imp().PREFIXED_PAYMENTS) {
        int totalizzatore = TotNum;
        QString nome;
        for (const Totalizzatore &t : kTotalizzatori) {
            if (TotType == QLatin1String(t.tipo)) {
                totalizzatore = t.numero;
                nome = QString::fromLatin1(t.nome);
                break;
            }
        }
        // For restaurant tickets TotNum is how many tickets are paid, not a totaliser: type "TR"
        // with 3 sends totaliser 05 and count 03. Other types send a count of zero.
        const int conteggio = TotType == QLatin1String(TipoTotale::TicketRestaurant) ? TotNum : 0;
        r = InviaComando("3", "007", DatiTotalizzatore(Importo_, totalizzatore, conteggio, nome));
    } else {
        static const char *const perNumero[] = {"Contante", "Assegno", "Carte di credito", "Bancomat", "Credito"};
        if (TotType == QLatin1String(TipoTotale::Contante))
            descrizione = QStringLiteral("Contante");
        else if (TotType == QLatin1String(TipoTotale::Assegni))
            descrizione = QStringLiteral("Assegno");
        else if (TotType == QLatin1String(TipoTotale::CarteCredito))
            descrizione = QStringLiteral("Carte di credito");
        else if (TotType == QLatin1String(TipoTotale::Bancomat))
            descrizione = QStringLiteral("Bancomat");
        else if (TotType == QLatin1String(TipoTotale::Credito))
            descrizione = QStringLiteral("Credito");
        else if (TotNum >= 1 && TotNum <= 5)
            descrizione = QString::fromLatin1(perNumero[TotNum - 1]);
        else
            descrizione = QStringLiteral("Mezzo pagamento ") + segnato(long(TotNum));

        // True when the type itself names the payment. It keeps a number 5 that comes with such a
        // type from turning the payment into credit.
        const bool perTipo = TotType == QLatin1String(TipoTotale::Contante)
                             || TotType == QLatin1String(TipoTotale::Assegni)
                             || TotType == QLatin1String(TipoTotale::CarteCredito)
                             || TotType == QLatin1String(TipoTotale::Bancomat)
                             || TotType == QLatin1String(TipoTotale::Credito);
        const bool credito = TotType == QLatin1String(TipoTotale::Credito) || (!perTipo && TotNum == 5);
        const bool carta = TotType == QLatin1String(TipoTotale::Bancomat)
                           || TotType == QLatin1String(TipoTotale::CarteCredito) || TotNum == 3 || TotNum == 4;
        // Credit is tested before cards. An unnamed type with number 5 goes as "005", with 3 or 4
        // as "006", and one with number 1 or 2 as "004", like cash and cheques.
        const QByteArray numero = credito ? "005" : carta ? "006" : "004";
        r = InviaComando("3", numero, ConLunghezza(ansi(descrizione)) + Importo(Importo_));
    }
    if (r == 0) {
        // Shown only after a success, because the rest to pay comes from the accepted payment's
        // reply.
        MostraPagamento(descrizione, Importo_);
    } else {
        AvvisoBlocco();
    }
    return r;
}

long CustomRtComandi::pagamentoTesto(Currency Importo_, const QString &TotType, int TotNum)
{
    // The total is printed once, before the first payment; the opening of the next non-fiscal
    // document lowers this mark again.
    if (!TotaleNFStampato) {
        InviaTesto(allinea(QStringLiteral("TOTALE"), migliaia(TotaleNF), kLarghezzaTesto));
        InviaTesto(QString());
        TotaleNFStampato = true;
    }
    Currency pagato;
    // TotaleNF becomes what is still to pay. With 8.00 due and 10.00 given it falls to -2.00, so
    // RestoNF takes 2.00 and the total goes to zero; InviaChiusuraScontrinoNF prints that change.
    if (Importo_ > Currency()) {
        TotaleNF -= Importo_;
        pagato = Importo_;
        if (TotaleNF < Currency()) {
            RestoNF = -TotaleNF;
            TotaleNF = Currency();
        }
    } else {
        // An amount of zero or less means payment of all that is left.
        pagato = TotaleNF;
        TotaleNF = Currency();
    }
    InviaTesto(allinea(etichettaTesto(TotType, TotNum), migliaia(pagato), kLarghezzaTesto));
    return 0;
}

// Goes through InviaTotale, so its rules for returns and non-fiscal documents hold here too; with
// prefixed payments the table gives totaliser 53.
long CustomRtComandi::ScontoPagare(Currency Importo_)
{
    return InviaTotale(Importo_, QString::fromLatin1(TipoTotale::ScontoAPagare), 0);
}

// Type F with an empty text, whose length is "00", followed by the nine digits of the amount.
// StornoAcconto sends the same frame.
long CustomRtComandi::BuonoMonouso(Currency Importo_) { return InviaComando("3", "001", "F00" + Importo(Importo_)); }

long CustomRtComandi::StornoAcconto(Currency Importo_) { return InviaComando("3", "001", "F00" + Importo(Importo_)); }

// The close prints the code in a block of sixteen places, so only a code
// that fits is kept: a longer one, or one with other characters, is refused
// here instead of breaking the close of a receipt already paid.
long CustomRtComandi::InviaCodiceFiscale(const QString &CodiceFiscale)
{
    // An empty code passes the checks and is stored as empty, which cancels an earlier one: the
    // close then prints no block.
    const QString codice = CodiceFiscale.trimmed().toUpper();
    bool valido = codice.size() <= kMaxCodiceFiscale;
    for (const QChar c : codice)
        valido = valido && c.unicode() < 0x80 && c.isLetterOrNumber();
    if (!valido) {
        // A refused code also drops the one kept before, so the receipt cannot close with the code
        // of an earlier attempt.
        CodiceFiscaleCliente.clear();
        Stato().MessaggioEcr = QStringLiteral("Codice fiscale non valido");
        return StatoEcr::FuoriIntervallo;
    }
    CodiceFiscaleCliente = codice;
    return 0;
}

long CustomRtComandi::InviaTesto(const QString &Testo)
{
    // A fiscal text is held to the 32 printed characters, a non-fiscal one to what the two-digit
    // length can tell. Blanks at both ends go before the length is counted, so texts built with a
    // leading blank lose it.
    const QByteArray testo = TestoStampante(Testo, DocumentoNFAperto ? kMaxCampo : kLarghezzaTesto).trimmed();
    ScriviDisplay(FromAnsi(testo), QString());
    // Each kind of document has its own text command, chosen by the flag that
    // InviaAperturaScontrinoNF raises.
    if (DocumentoNFAperto)
        return InviaComando("4", "003", "1" + ConLunghezza(testo));
    return InviaComando("3", "002", "1" + ConLunghezza(testo));
}

// --- Close -----------------------------------------------------------------------

// A time-out of the tax-code block does not stop the close; nothing here is
// ever sent twice, so a receipt whose answer was lost answers the link's
// status and the caller finds out its outcome.
long CustomRtComandi::InviaChiusuraScontrino(long)
{
    long r = 0;
    if (!CodiceFiscaleCliente.isEmpty()) {
        const QByteArray stelle = QByteArray(20, '*') + QByteArray(12, ' ');
        // Fewer than 13 characters are titled as a VAT number, which in Italy has 11 digits; a
        // personal tax code has 16. Both titles are 20 characters wide, to match the row of stars.
        const QByteArray titolo = CodiceFiscaleCliente.size() < 13 ? "*  P. IVA cliente  *" : "*  Codice fiscale  *";
        const QByteArray codice = "* " + Riempi(TestoStampante(CodiceFiscaleCliente, kMaxCodiceFiscale), kMaxCodiceFiscale) + " *" + QByteArray(12, ' ');
        for (const QByteArray &riga : {stelle, titolo + QByteArray(12, ' '), codice, stelle}) {
            // Each of the four lines must be 32 bytes, the length stated here: 20 in the box plus
            // 12 blanks. For the code that is 2 + 16 + 2 + 12.
            r = InviaComando("3", "010", "1" + Cifre(kLarghezzaTesto, 2) + riga);
            if (r != 0)
                break;
        }
    }
    // Another error skips all the rest down to the warning, and the code and the refund flags are
    // kept for a new attempt at the close.
    if (r == 0 || r == StatoEcr::TimeOut) {
        CodiceFiscaleCliente.clear();
        Pausa(Imp().INTERMSGDELAY);
        // The end of a return or void: its flags are lowered once, here. A zero cash payment
        // follows under the same settings that let payments through in InviaTotale.
        if (ResoAperto || Stato().AnnulloResoAperto) {
            ResoAperto = false;
            Stato().AnnulloResoAperto = false;
            if (Imp().PAYMENTS_ON_REFUND && !Imp().NO_TENDER_ON_REFUND)
                r = InviaTotale(Currency(), QString::fromLatin1(TipoTotale::Contante), 0);
        }
    }
    if (r == 0 || r == StatoEcr::TimeOut) {
        // The order is fixed: "011" closes the receipt, the courtesy lines follow with "012", and
        // "015" ends it. Without an accepted "011" no courtesy line is sent and the text is kept.
        r = InviaComando("3", "011");
        if (r == 0) {
            const QStringList righe = TestoCortesia.split(QLatin1String(kCrLf));
            // The text begins with a line end: its first piece is no line.
            for (int i = 1; i < righe.size(); ++i) {
                const QByteArray riga = TestoStampante(righe.at(i), kLarghezzaTesto).trimmed();
                // The answer is not looked at: the receipt is already closed, so a courtesy line
                // that fails does not stop the others or the "015" after them.
                InviaComando("3", "012", "1" + ConLunghezza(riga));
                Pausa(Imp().INTERMSGDELAY);
            }
            TestoCortesia.clear();
            r = InviaComando("3", "015");
        }
        Pausa(Imp().INTERMSGDELAY);
        Pausa(Imp().INTERMSGDELAY);
    }
    if (r == 0) {
        if (Imp().APRI_CASSETTO == 1)
            InviaAperturaCassetto();
        return 0;
    }
    AvvisoBlocco();
    return r;
}

// The result of the command is not passed on, so a drawer that does not open never stops a
// receipt.
long CustomRtComandi::InviaAperturaCassetto()
{
    ScriviDisplay(QStringLiteral("Apertura cassetto"), QString());
    InviaComando("7", "008", "1", false);
    return 0;
}

// --- Barcodes --------------------------------------------------------------------

long CustomRtComandi::InviaBarcode(const QString &Barcode)
{
    // The four fixed characters stand where InviaBarcodeEx puts type, plain text, height and a
    // closing zero; type 1 is EAN13.
    return InviaComando("3", "021", "1000" + ConLunghezza(TestoStampante(Barcode, kMaxCampo)));
}

long CustomRtComandi::InviaBarcodeEx(const QString &BarcodeType, int BarcodeHeigth, bool BarcodeInChiaro,
                                     const QString &Barcode)
{
    static const std::pair<const char *, char> tipi[] = {
        {"EAN13", '1'}, {"EAN8", '2'}, {"CODE25", '5'}, {"CODE39", '3'}, {"QR", '6'}};
    // Stays zero when the name is not in the table, and the member then answers before a frame is
    // sent. Names must match exactly, capitals included.
    char tipo = 0;
    for (const auto &[nome, codice] : tipi)
        if (BarcodeType == QLatin1String(nome))
            tipo = codice;
    if (!tipo)
        return StatoEcr::NonSupportato;
    // The height is one digit in the frame, so 80 becomes 9 and 0 becomes 1. A QR code with plain
    // text and height 5 starts with "6250".
    const int altezza = std::clamp(BarcodeHeigth, 1, 9);
    QByteArray dati(1, tipo);
    dati += BarcodeInChiaro ? '2' : '0';
    dati += char('0' + altezza);
    dati += '0';
    return InviaComando("3", "021", dati + ConLunghezza(TestoStampante(Barcode, kMaxCampo)));
}

// --- Voids and returns of past receipts --------------------------------------------

QByteArray CustomRtComandi::parteMatricola(const QString &LocMatricola) const
{
    // The serial number of the printer that issued the receipt, when it is given. Without one,
    // mode 1 still sends an empty field, "00", while the other modes leave the field out
    // altogether.
    if (!LocMatricola.isEmpty())
        return ConLunghezza(TestoStampante(LocMatricola, kMaxCampo));
    return Imp().RESO_ANNULLO_MODE == 1 ? QByteArray("00") : QByteArray();
}

// The part that the check and the confirmation of one receipt have in common. Closing 12 and
// receipt 345 to void give "A00120345", followed by the date.
QByteArray CustomRtComandi::dati7101(char modo, int NumChiusura, int NumSco, const QDateTime &DataSco) const
{
    return QByteArray(1, modo) + Cifre(NumChiusura, 4) + Cifre(NumSco, 4) + Data(DataSco);
}

// The printer is busy for a while after the check of a void; it is asked
// again a bounded number of times, so a printer that never gets ready ends
// the void with its status instead of holding the till for ever.
long CustomRtComandi::attendiPronta()
{
    long r = StatoEcr::Occupato;
    for (int i = 0; i < kMaxAttesePronta; ++i) {
        // The pause falls between two questions, so a printer that is ready at once costs no wait.
        if (i > 0)
            Pausa(kPausaAttesaPronta);
        appClock().processPending();
        r = VerificaStatoEcr();
        // A time-out ends the wait at once, like a ready printer, and the caller sees which one it
        // was. Every other status is asked again until the attempts run out.
        if (r == 0 || r == StatoEcr::TimeOut)
            return r;
    }
    Stato().MessaggioEcr = QStringLiteral("Registratore non pronto: annullamento non eseguito");
    return r;
}

// A void needs the RT mode; it leaves no text of an earlier receipt behind.
long CustomRtComandi::PreparaAnnullo()
{
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    // Once this is lowered, the lines that follow go out as fiscal commands and not as text.
    DocumentoNFAperto = false;
    CodiceFiscaleCliente.clear();
    TestoCortesia.clear();
    ScriviDisplay(QString(), QString());
    return StatoEcr::Fatto;
}

// A void takes two rounds of the same command with the same data: the first asks for the receipt,
// and the last, with "1" after the date, carries it out. Nothing is voided when the receipt is not
// found or the operator says no.
long CustomRtComandi::AnnullaDocumento(const QDateTime &DataSco, int NumSco, int NumChiusura, Currency,
                                       const QString &LocMatricola, const QString &)
{
    long r = PreparaAnnullo();
    if (r != 0)
        return r;
    r = VerificaStatoEcr();
    if (r != 0)
        return r;

    const QByteArray dati = dati7101('A', NumChiusura, NumSco, DataSco);
    const QByteArray matricola = parteMatricola(LocMatricola);
    r = InviaComando("7", "101", dati + (Imp().PREVIEW_IN_ANNULLASCO ? "0" : "8") + matricola);
    if (r != 0)
        return r;
    // The first character of the reply's data is "1" when the receipt was found. It has to be read
    // before attendiPronta talks to the printer again.
    if (Campo(9, 1) != "1")
        return StatoEcr::DocumentoNonTrovato;
    // The question is asked only when the settings want the preview. A refusal answers the same
    // status as a receipt not found.
    if (Imp().PREVIEW_IN_ANNULLASCO
        && MsgBoxW(QString::fromUtf8(kTestoAnteprimaAnnullo), MsgBoxStyle::kYesNo, ProgramTitle()) != MsgBoxAnswer::kYes)
        return StatoEcr::DocumentoNonTrovato;

    Pausa(150);
    r = attendiPronta();
    if (r != 0)
        return r;
    r = InviaComando("7", "101", dati + "1" + matricola);
    if (r != 0)
        return r;
    // Raised only once the printer accepted the void. It is kept in the shared state, where
    // InviaTotale reads it and the close lowers it.
    Stato().AnnulloResoAperto = true;
    // Both answers mean that the void was done; the special status adds that the receipt came from
    // this same printer.
    return !LocMatricola.isEmpty() && LocMatricola == MatricolaEcr ? long(StatoEcr::AnnulloStessaStampante) : 0L;
}

long CustomRtComandi::InviaAperturaPraticaReso(const QDateTime &DataSco, int NumSco, int NumChiusura,
                                               const QString &LocMatricola, const QString &)
{
    TestoCortesia.clear();
    if (!Stato().ModoRT)
        return StatoEcr::NonSupportato;
    ResoAperto = true;
    DocumentoNFAperto = false;
    CodiceFiscaleCliente.clear();
    ScriviDisplay(QString(), QString());
    long r = VerificaStatoEcr();
    if (r != 0)
        return r;

    const QByteArray dati = dati7101('R', NumChiusura, NumSco, DataSco);
    const QByteArray matricola = parteMatricola(LocMatricola);
    // As for a void, the receipt is checked first, here with "0", and the return is started with
    // "8" only if the reply says it was found. No question or wait comes between the two.
    r = InviaComando("7", "101", dati + "0" + matricola);
    if (r != 0)
        return r;
    if (Campo(9, 1) != "1")
        return StatoEcr::DocumentoNonTrovato;
    return InviaComando("7", "101", dati + "8" + matricola);
}

// --- Non-fiscal document ---------------------------------------------------------

long CustomRtComandi::InviaAperturaScontrinoNF(long)
{
    TestoCortesia.clear();
    CodiceFiscaleCliente.clear();
    ResoAperto = false;
    // The payments of this document start from these three values: heading not yet printed,
    // nothing owed, no change.
    TotaleNFStampato = false;
    TotaleNF = Currency();
    RestoNF = Currency();
    long r = InviaComando("4", "001", "1");
    if (r == 0)
        r = InviaComando("4", "002");
    DocumentoNFAperto = true;
    return r;
}

long CustomRtComandi::InviaChiusuraScontrinoNF(long)
{
    // The change must be printed before "004" closes the document; then it is zeroed so that it is
    // not printed again.
    if (RestoNF > Currency())
        InviaTesto(allinea(QStringLiteral("RESTO"), migliaia(RestoNF), kLarghezzaTesto));
    RestoNF = Currency();
    return InviaComando("4", "004");
}

// --- Closings and reports --------------------------------------------------------

long CustomRtComandi::InviaChiusuraFiscale()
{
    ScriviDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("in corso..."));
    // The extended report comes before the closing, and a failure there stops the member, so the
    // day is not closed after a refused report.
    if (Imp().FISCLOSE_EXTEND) {
        const long r = InviaComando("2", "102");
        Pausa(Imp().DELAY_FISCLOSE);
        if (r != 0)
            return r;
    }
    const long r = InviaComando("2", "002");
    if (r != 0)
        return r;
    ScriviDisplay(QStringLiteral("Chiusura fiscale"), QStringLiteral("terminata"));
    return 0;
}

long CustomRtComandi::InviaGiornaleIVA()
{
    ScriviDisplay(QStringLiteral("Stampa rapporti IVA"), QStringLiteral("in corso..."));
    // The answer is held while the pause and the display message run, and is returned as it came.
    const long r = InviaComando("2", "103");
    Pausa(Imp().DELAY_FISCLOSE);
    ScriviDisplay(QStringLiteral("Stampa rapporti IVA"), QStringLiteral("terminata"));
    return r;
}

long CustomRtComandi::InviaRapportoTotali()
{
    ScriviDisplay(QStringLiteral("Stampa rapporto reparti"), QStringLiteral("in corso..."));
    const long r = InviaComando("2", "003");
    ScriviDisplay(QStringLiteral("Stampa rapporto reparti"), QStringLiteral("terminata"));
    return r;
}

// Header lines keep their leading blanks (a centred shop name stays centred);
// the rest of the line is cleaned like every printed text.
long CustomRtComandi::InviaIntestazione(const QStringList &Righe)
{
    ScriviDisplay(QStringLiteral("Impostaz. intestaz."), QStringLiteral("ECR in corso..."));
    for (int i = 0; i < Righe.size(); ++i) {
        const QString &riga = Righe.at(i);
        int rientro = 0;
        while (rientro < riga.size() && riga.at(rientro) == QLatin1Char(' '))
            ++rientro;
        // Capped so that the width left for the text is never negative; a line of forty blanks
        // becomes thirty-two blanks and no text.
        rientro = std::min(rientro, kLarghezzaTesto);
        // The indent is counted, taken off and put back around the cleaned text. Ten leading
        // blanks leave room for 22 characters.
        const QByteArray testo = QByteArray(rientro, ' ') + TestoStampante(riga.mid(rientro), kLarghezzaTesto - rientro);
        // Lines are numbered from 1. After the number come "1" and the length 32, as in the other
        // text frames, so the text must be padded to full width.
        const long r = InviaComando("6", "302", QByteArray::number(i + 1) + "132" + Riempi(testo, kLarghezzaTesto));
        if (r != 0)
            return r;
    }
    // The count of lines is sent last, only after each line was accepted.
    const long r = InviaComando("6", "301", QByteArray::number(Righe.size()));
    ScriviDisplay(QStringLiteral("Impostaz. intestaz."), QStringLiteral("ECR terminata"));
    return r;
}

long CustomRtComandi::InviaVarCourtesy(const QString &Riga)
{
    // The line end goes in front of each line, and the close relies on it when it skips the first
    // piece of the split text.
    TestoCortesia += QLatin1String(kCrLf) + Riga;
    return 0;
}

// Nothing is printed from here: the courtesy lines of this driver come from InviaVarCourtesy and
// go out with the close.
long CustomRtComandi::InviaCourtesy(const QStringList &) { return 0; }

long CustomRtComandi::Display(const QString &M1, const QString &M2, int) { return ScriviDisplay(M1, M2); }

long CustomRtComandi::ClearDisplay() { return ScriviDisplay(QString(), QString()); }

long CustomRtComandi::InviaConferma() { return 0; }

long CustomRtComandi::ImpostaReparti(const QStringList &) { return StatoEcr::NonSupportato; }

QStringList CustomRtComandi::GetOrdineTotali()
{
    // Type codes come first, then plain totaliser numbers. "SP" is not listed, since ScontoPagare
    // sends it.
    return {"A", "B", "R", "N", "C", "CM", "CS", "CF", "SN", "TR", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}

// --- Electronic journal and reprint ---------------------------------------------

long CustomRtComandi::StampaDGFE(long Tipo, const QDateTime &StartData, const QDateTime &EndData, long StartNum,
                                 long EndNum)
{
    long r;
    // Types 0 and 1 take no limits, 2 and 6 a range of dates, 3 and 5 a range of numbers, and 4 a
    // range of numbers within the one day of StartData. Arguments that a type does not use are
    // ignored.
    switch (Tipo) {
    case 0: r = InviaComando("5", "005"); break;
    case 1: r = InviaComando("5", "004"); break;
    case 2: r = InviaComando("8", "001", Data(StartData) + Data(EndData) + "0"); break;
    case 3: r = InviaComando("8", "003", Cifre(StartNum, 4) + Cifre(EndNum, 4) + "0000"); break;
    case 4: r = InviaComando("8", "002", Data(StartData) + Cifre(StartNum, 4) + Cifre(EndNum, 4) + "0"); break;
    case 5: r = InviaComando("5", "001", Cifre(StartNum, 4) + Cifre(EndNum, 4)); break;
    case 6: r = InviaComando("5", "002", Data(StartData) + Data(EndData)); break;
    default: return StatoEcr::FuoriIntervallo;
    }
    if (r != 0)
        return r;
    // The printer accepts the command before the paper is finished, so the operator is asked to
    // wait before going on.
    MsgBoxW(QString::fromUtf8(kTestoAttendiStampa), MsgBoxStyle::kOk, ProgramTitle());
    return 0;
}

// Only the last receipt can be reprinted. Every failure is answered as such:
// a copy that was not printed, or printed in part, is never reported as done.
long CustomRtComandi::RistampaScontrino(const QDateTime &DataSco, int NumSco)
{
    // A date or a number asks for a given receipt, which is refused before the printer is
    // contacted.
    if (!dataVuota(DataSco) || NumSco != 0)
        return StatoEcr::NonSupportato;
    try {
        // An exception thrown during the copy becomes a plain failure here and does not reach the
        // till's code.
        return ristampa();
    } catch (const std::exception &) {
        return StatoEcr::Fallito;
    }
}

long CustomRtComandi::ristampa()
{
    // Printers of this generation reprint the last receipt with one command. For the others the
    // copy is put together below from the journal and printed as a non-fiscal document.
    if (Imp().GENERAZIONE == 3)
        return InviaComando("1", "017");

    long r = InviaComando("1", "004");
    if (r != 0)
        return r;
    const QByteArray numeroTesto = Campo(9, 4);
    // A field that is not a number gives zero, so it ends like a printer with no receipt to copy.
    const long numero = numeroTesto.trimmed().toLong();
    if (numero <= 0) {
        Stato().MessaggioEcr = QStringLiteral("Nessuno scontrino da ristampare");
        return StatoEcr::DocumentoNonTrovato;
    }
    // The same number stands as first and last, so the range covers that one receipt.
    r = InviaComando("8", "006", "0000" + Cifre(numero, 4) + Cifre(numero, 4));
    if (r != 0)
        return r;
    // Both limits are read now, because the first "004" in the loop replaces the reply that holds
    // them.
    const long prima = Campo(9, 9).trimmed().toLong();
    const long fine = Campo(18, 9).trimmed().toLong();

    QStringList righe{QStringLiteral("COPIA SCONTRINO")};
    for (long n = prima; n < fine; ++n) {
        r = InviaComando("8", "004", Cifre(n, 9));
        if (r != 0)
            return r;
        // The answer without its last three characters: the checksum and
        // what ends the answer as the link keeps it.
        const QByteArray dati = UltimaRisposta.mid(8);
        // An answer shorter than the three closing characters gives an empty line instead of a
        // negative length.
        righe << FromAnsi(dati.left(std::max<qsizetype>(0, dati.size() - 3)));
    }

    // From here InviaTesto uses the non-fiscal text command. The opening also clears any tax code
    // and courtesy text still waiting.
    if (InviaAperturaScontrinoNF(0) != 0)
        return StatoEcr::Fallito;
    for (const QString &riga : righe) {
        r = InviaTesto(riga);
        if (r != 0) {
            // A copy broken off halfway is still closed, so that no document stays open in the
            // printer, and the caller gets the error of the line, not the result of this close.
            InviaChiusuraScontrinoNF(0);
            return r;
        }
    }
    return InviaChiusuraScontrinoNF(0);
}
