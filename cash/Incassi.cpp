// The day's takings query and the fiscal closing.
#include "cash/Incassi.h"

#include "data/modLingua.h"
#include "fiscal/FiscalDriver.h"
#include "fiscal/Fiskora.h"
#include "platform/AppError.h"
#include "platform/MsgBox.h"
#include "platform/UserSettings.h"

namespace Incassi {

namespace {

// Sends the printer's fiscal closing so that one with an unknown outcome is not repeated without
// the user's answer, and builds the query for a day's takings. A timestamp kept in the settings
// marks a closing as pending. It is written just before the command goes out, removed once the
// outcome is definite, and left in place when the answer is lost or an error escapes. The next
// request finds it and asks the user before anything else.
const QString kApp = QStringLiteral("QUINDARO");
const QString kSezione = QStringLiteral("INCASSI");
const QString kChiave = QStringLiteral("CHIUSURAINCERTA");
const QString kFormato = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kTitolo = QStringLiteral("Quindaro");

// The text starts with a space because it is inserted straight after a word of the question: 5
// March 2024 at 14:30 gives " del 05/03/2024 alle 14:30".
QString quando(const QDateTime &t)
{
    return t.isValid() ? QStringLiteral(" del %1 alle %2")
                             .arg(t.toString(QStringLiteral("dd/MM/yyyy")), t.toString(QStringLiteral("HH:mm")))
                       : QString();
}

int mostra(const QString &testo, int stile, QWidget *owner) { return MsgBoxW(testo, stile, kTitolo, QString(), owner); }

} // namespace

QString SqlGiorno(const QDate &giorno, QVariantList &params)
{
    // Half-open range, in the order of the two question marks: 31 December 2024 binds 2024-12-31
    // and 2025-01-01, so a document stored as 2024-12-31 18:05:00 is still included.
    params = {giorno.toString(QStringLiteral("yyyy-MM-dd")), giorno.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    return QStringLiteral("SELECT TD_TIPO, TD_NUMERO, TD_LETT, TD_PAGAMENTO, TD_TOTALE, TD_IVA FROM TESDOC "
                          "WHERE TD_TIPO IN ('F','S') AND TD_DATDOC>=? AND TD_DATDOC<? ORDER BY TD_DATDOC, TD_ID");
}

QDateTime ChiusuraIncerta()
{
    // A missing or unreadable setting parses to an invalid time, which InviaChiusura takes as
    // nothing pending. Reading and writing must therefore keep using the same format.
    return QDateTime::fromString(GetSetting(kApp, kSezione, kChiave, QString()).trimmed(), kFormato);
}

void SegnaChiusuraIncerta(const QDateTime &t) { SaveSetting(kApp, kSezione, kChiave, t.toString(kFormato)); }

void CancellaChiusuraIncerta() { DeleteSetting(kApp, kSezione, kChiave); }

bool RispostaPersa(long stato) { return stato == StatoEcr::TimeOut || stato == StatoEcr::NessunaRisposta; }

RisultatoChiusura InviaChiusura(Fiskora *reg, const QDateTime &adesso, QWidget *owner)
{
    RisultatoChiusura r;
    const QDateTime pendente = ChiusuraIncerta();
    if (pendente.isValid()) {
        const QString domanda =
            QStringLiteral("La chiusura fiscale inviata%1 non ha avuto risposta dal registratore: non è noto se "
                           "sia stata eseguita.\n\nControllare sul registratore l'ultimo scontrino emesso o il "
                           "giornale elettronico.\n\nLa chiusura risulta eseguita?\n"
                           "Sì: la chiusura viene segnata come eseguita e non viene inviata di nuovo.\n"
                           "No: la chiusura viene inviata ora.\n"
                           "Annulla: decidere più tardi; non viene inviato nulla.")
                .arg(quando(pendente));
        // The third button, Annulla, is the default, so a hasty Enter sends nothing.
        const int risposta = mostra(domanda, MsgBoxStyle::kYesNoCancel + MsgBoxStyle::kExclamation
                                                  + MsgBoxStyle::kDefault3, owner);
        // No command goes out here, so Stato stays 0 and Messaggio empty although the outcome is
        // Eseguita. Callers have to go by Esito.
        if (risposta == MsgBoxAnswer::kYes) {
            CancellaChiusuraIncerta();
            r.Esito = EsitoChiusura::Eseguita;
            return r;
        }
        // Every answer other than Yes or No counts as a postponement. The mark stays, and the same
        // question returns at the next request.
        if (risposta != MsgBoxAnswer::kNo) {
            r.Esito = EsitoChiusura::Rinunciata;
            return r;
        }
        CancellaChiusuraIncerta();
    }

    // Checked after the question, so an old doubt can be settled even with no printer connected,
    // and before the new mark, so an attempt that sends nothing leaves nothing pending.
    if (!reg || !reg->driver()) {
        r.Esito = EsitoChiusura::NonInviata;
        r.Messaggio = QStringLiteral("La chiusura fiscale non è stata inviata: nessun registratore fiscale è "
                                     "collegato.");
        mostra(r.Messaggio, MsgBoxStyle::kExclamation, owner);
        return r;
    }

    // Marked before sending: a program that dies while the printer works
    // leaves the closing unknown, not forgotten.
    SegnaChiusuraIncerta(adesso);
    try {
        r.Stato = reg->InviaChiusuraFiscale();
    } catch (const MembroNonSupportato &) {
        // Without this removal the next request would ask about a closing this model cannot
        // perform.
        CancellaChiusuraIncerta();
        r.Esito = EsitoChiusura::NonInviata;
        r.Stato = StatoEcr::NonSupportato;
        r.Messaggio = QStringLiteral("La chiusura fiscale non è stata inviata: il registratore fiscale configurato "
                                     "non la prevede (codice %1).")
                          .arg(r.Stato);
        mostra(r.Messaggio, MsgBoxStyle::kExclamation, owner);
        return r;
    } catch (...) {
        // A device error in the middle of the command: the printer may have
        // taken it. The caller reports the error itself.
        r.Esito = EsitoChiusura::Incerta;
        // The caller receives the exception instead of a result, so the stored mark is what makes
        // the next request ask about this closing.
        throw;
    }

    if (r.Stato == StatoEcr::Fatto) {
        // Removed before the message box, which waits for the user: a program ended while it is
        // open leaves no false doubt behind.
        CancellaChiusuraIncerta();
        r.Esito = EsitoChiusura::Eseguita;
        r.Messaggio = QStringLiteral("Chiusura fiscale eseguita.");
        mostra(r.Messaggio, MsgBoxStyle::kInformation, owner);
        return r;
    }
    // The mark is deliberately not removed on this path.
    if (RispostaPersa(r.Stato)) {
        r.Esito = EsitoChiusura::Incerta;
        r.Messaggio =
            QStringLiteral("Il registratore non ha risposto alla chiusura fiscale (codice %1): non è noto se la "
                           "chiusura sia stata eseguita.\n\nControllare sul registratore prima di inviarla di nuovo: "
                           "alla prossima richiesta verrà chiesto se risulta eseguita.")
                .arg(r.Stato);
        mostra(r.Messaggio, MsgBoxStyle::kExclamation, owner);
        return r;
    }
    // Any status left here is a definite answer, so nothing stays pending. An unsupported command
    // can arrive as a returned status as well as an exception, and both are reported as NonInviata
    // rather than Rifiutata.
    CancellaChiusuraIncerta();
    r.Esito = r.Stato == StatoEcr::NonSupportato ? EsitoChiusura::NonInviata : EsitoChiusura::Rifiutata;
    r.Messaggio = r.Stato == StatoEcr::NonSupportato
                      ? QStringLiteral("La chiusura fiscale non è stata eseguita: il registratore fiscale configurato "
                                       "non la prevede (codice %1).")
                            .arg(r.Stato)
                      : QStringLiteral("Il registratore ha rifiutato la chiusura fiscale (codice %1): la chiusura non "
                                       "è stata eseguita.")
                            .arg(r.Stato);
    mostra(r.Messaggio, MsgBoxStyle::kExclamation, owner);
    return r;
}

} // namespace Incassi
