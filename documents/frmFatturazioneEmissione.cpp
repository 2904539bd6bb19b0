// The document window's part of an issue: the checks made before anything is
// written, with their messages and the field the cursor goes back to, the
// customer matched against the register, and the question about an
// electronic invoice already made for the document.
#include "documents/frmFatturazione.h"

#include "data/modAdoCommon.h"
#include "data/modCombo.h"
#include "data/modLingua.h"
#include "documents/ControlliCliente.h"
#include "documents/ArchiviaDocumento.h"
#include "documents/CompilaFatturaElettronica.h"
#include "documents/ControlliEmissione.h"
#include "documents/EliminaDocumento.h"
#include "documents/LetturaDocumento.h"
#include "documents/RigheFattura.h"
#include "documents/ScontrinoDocumento.h"
#include "documents/StampaDocumento.h"
#include "data/Riporta.h"
#include "einvoice/FatturaElettronica.h"
#include "documents/frmCheckCFPIVA.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/Sound.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <optional>

namespace {

constexpr int kDurataBeep = 440;
constexpr int kFrequenzaBeep = 500;

const QString kSalvatoPoiInterrotto =
    QStringLiteral("Il documento è stato salvato, ma subito dopo il collegamento al database del negozio si è "
                   "interrotto: quando il server è di nuovo raggiungibile, riaprire il documento per controllarne "
                   "la stampa e gli invii.");

} // namespace

bool frmFatturazione::rifiuta(const EsitoControlli &esito)
{
    if (esito.Superati)
        return true;
    MsgBoxW(esito.Messaggio, MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
    QWidget *campo = nullptr;
    switch (esito.Campo) {
    case CampoEmissione::Numero: campo = txNumFat; break;
    case CampoEmissione::Nome: campo = cbRagSoc; break;
    case CampoEmissione::Indirizzo: campo = txIndirizzo; break;
    case CampoEmissione::Citta: campo = txCitta; break;
    case CampoEmissione::CodiceFiscale: campo = txCodFisc; break;
    case CampoEmissione::Riga:
        // The cursor goes to the row's VAT cell, where the code is chosen.
        iGridFat->SetCurCell(esito.Riga, ColonneRighe::kCodIva);
        campo = iGridFat->view();
        break;
    case CampoEmissione::Nessuno: break;
    }
    if (campo)
        campo->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmFatturazione::PreparaEmissione(PreparazioneEmissione &p)
{
    p = PreparazioneEmissione();
    // The rows are read from the grid once: again only when the empty last
    // row goes.
    std::vector<RigaDocumento> righe = m_righe->Righe();
    switch (EsaminaRigaFinale(righe)) {
    case RigaFinale::Ferma:
        // A row still being typed: the issue waits for it.
        Beep(kFrequenzaBeep, kDurataBeep);
        return false;
    case RigaFinale::Togli:
        iGridFat->RemoveRow(iGridFat->RowCount());
        righe = m_righe->Righe();
        break;
    case RigaFinale::Tieni:
        break;
    }

    // The window's values are read once; the checks, the store and the
    // receipt all take this one reading.
    p.Valori = Valori(std::move(righe));
    StatoControlli stato;
    stato.DocExtVisibile = !frDocExt->isHidden();
    stato.NomeScelto = idClienteScelto() > 0;
    const EsitoControlli esito = ControllaDocumento(m_ctx, p.Valori, stato);
    if (!rifiuta(esito))
        return false;
    p.EmettiScontrino = esito.EmettiScontrino;
    if (esito.VerificaDuplicati) {
        qint64 scelto = RispostaCheck::kNuovo;
        {
            frmCheckCFPIVA dialogo(m_ctx, this);
            scelto = dialogo.Check(txCodFisc->text(), txPartIva->text());
        }
        if (scelto == RispostaCheck::kAnnulla)
            return false;
        if (scelto > 0) {
            FillAnagrafiche(m_ctx, cbRagSoc, QString(), QStringLiteral("C"));
            int voce = cbRagSoc->findData(qint32(scelto));
            if (voce < 0)
                voce = cbRagSoc->findData(scelto);
            if (voce < 0) {
                // A supplier of the register is no customer of a sale: the
                // document would be stored without its party.
                MsgBoxW(Traduci(QStringLiteral("ANAGRAFICANONCLIENTE")), MsgBoxStyle::kOk, ProgramTitle(), QString(),
                        this);
                cbRagSoc->setFocus(Qt::OtherFocusReason);
                return false;
            }
            cbRagSoc->setCurrentIndex(voce);
            p.Valori = Valori();   // the customer chosen fills the document's party
        }
    }

    stato.NazioneScelta = cbNazione->currentIndex() >= 0 && cbNazione->itemText(cbNazione->currentIndex()) == cbNazione->currentText();
    stato.ProvinciaScelta = cbProvincia->currentIndex() >= 0;
    if (!rifiuta(ControllaPagamentoENazione(p.Valori, stato)))
        return false;

    QString messaggio;
    if (!ControllaNumero(m_ctx, p.Valori.Testata, messaggio)) {
        if (!messaggio.isEmpty())
            MsgBoxW(messaggio, MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
        txNumFat->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const bool nuovo = IdDocumento() <= 0;
    p.ApriNuovo = nuovo && ckApriNuovoDocumento->isChecked();

    // An electronic invoice made before for this document is replaced only
    // when the user agrees; the old file is set aside once the new one is
    // stored.
    p.GeneraFE = true;
    if (!nuovo && !m_stato.NomeFatEle.isEmpty()) {
        p.GeneraFE = MsgBoxW(QStringLiteral("E' gia stato generato un documento elettronico per questo documento. "
                                            "Confermi eliminazione file ")
                                 + m_stato.NomeFatEle
                                 + QStringLiteral(".xml e la creazione nuovo file? (se il file è già stato inviato "
                                                  "questo creerà un problema)"),
                             MsgBoxStyle::kYesNo + MsgBoxStyle::kCritical, ProgramTitle(), QString(), this)
                     == MsgBoxAnswer::kYes;
        p.SostituisciFE = p.GeneraFE;
    }
    return true;
}

// --- the issue -----------------------------------------------------------------------------

void frmFatturazione::cmdEmetti_Click()
{
    // F10 while an issue waits for its locks or its printer starts none.
    if (m_emissioneInCorso)
        return;
    m_emissioneInCorso = true;
    struct Fine {
        bool &flag;
        ~Fine() { flag = false; }
    } fine{m_emissioneInCorso};
    RiportaIn(QString::fromLatin1(kLuogoEmetti), [&] { emetti(); });
}

void frmFatturazione::emetti()
{
    // A server that stops answering is told once, by the issue, with what
    // became of the document: the helpers below neither show nor ask.
    PerditaCollegamentoAlChiamante perdita(m_ctx);
    if (m_archiviazioneIncerta) {
        const EsitoArchiviazione verifica = VerificaArchiviazione(m_ctx, *m_archiviazioneIncerta);
        MsgBoxW(verifica.Messaggio, MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle(), QString(), this);
        if (verifica.Stato == StatoArchiviazione::EsitoIgnoto)
            return;
        m_archiviazioneIncerta.reset();
        if (verifica.Stato == StatoArchiviazione::Archiviato) {
            // Stored: it is shown as stored, and issued again it is updated,
            // never stored a second time. Its electronic invoice, kept
            // waiting, goes to its place now that a head names it.
            RiordinaFattureInAttesa(m_ctx);
            DatiModificati = false;
            ApriDocumento(verifica.IdDocumento, false);
            return;
        }
    }
    if (m_letturaIncompleta) {
        MsgBoxW(QString::fromUtf8(kLetturaInterrotta), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle(),
                QString(), this);
        return;
    }
    PreparazioneEmissione p;
    const int primaDeiControlli = m_ctx.Conn.interruzioni();
    if (!PreparaEmissione(p)) {
        if (m_ctx.Conn.interruzioni() != primaDeiControlli)
            MsgBoxW(TestoNonArchiviato(), MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle(), QString(), this);
        return;
    }
    const bool nuovo = IdDocumento() <= 0;
    const QString nomeSostituito = p.SostituisciFE ? m_stato.NomeFatEle : QString();
    Documento doc = std::move(p.Valori);

    std::optional<FatturaElettronica> fe;   // made only for a document that has one
    FatturaInEmissione fattura;
    OpzioniArchiviazione opzioni;
    if (!m_stato.TipoDocFE.isEmpty() && p.GeneraFE && doc.Opzioni.FatturaElettronica) {
        opzioni.FatturaElettronica = [&](Documento &d, const ClienteArchiviato &cliente,
                                         FatturaElettronicaArchiviata &fatta) {
            ParametriFatturaElettronica parametri;
            parametri.IdCliente = cliente.IdCliente;
            parametri.GeneraFE = true;
            parametri.PrezziIvati = ListinoVisibile() && prezziIvati();
            if (!fe)
                fe.emplace();
            fattura = CompilaFatturaElettronica(m_ctx, *fe, d, parametri);
            switch (fattura.Esito) {
            case EsitoFatturaElettronica::Nessuna:
                return true;
            case EsitoFatturaElettronica::Scritta:
                fatta.Emessa = fattura.EmettiFE;
                fatta.NomeFile = fattura.NomeFile;
                return true;
            case EsitoFatturaElettronica::Fermata:
            case EsitoFatturaElettronica::NonScritta:
                return false;
            }
            return false;
        };
    }

    const EsitoArchiviazione esito = ArchiviaDocumento(m_ctx, doc, opzioni, this);
    if (esito.Stato != StatoArchiviazione::Archiviato) {
        // An issue that may be stored keeps its electronic invoice waiting:
        // the tidy-up places it once a stored head names it, or removes it.
        if (esito.Stato != StatoArchiviazione::EsitoIgnoto)
            ScartaFatturaElettronica(fattura);
        if (esito.Stato == StatoArchiviazione::NumeroRifiutato) {
            // Another workstation took the number since the check above.
            // A new document takes the next free one at once, so the next
            // confirmation issues it; a stored one keeps what the user typed.
            MsgBoxW(esito.Messaggio, MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
            if (nuovo) {
                txNumFat->clear();
                txNumFat_LostFocus();
            }
            txNumFat->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (esito.Stato == StatoArchiviazione::ConnessionePersa || esito.Stato == StatoArchiviazione::EsitoIgnoto) {
            MsgBoxW(esito.Messaggio, MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle(), QString(), this);
            if (esito.Stato == StatoArchiviazione::EsitoIgnoto)
                m_archiviazioneIncerta = std::make_unique<EsitoArchiviazione>(esito);
            return;
        }
        MostraEsitoArchiviazione(esito);
        return;
    }
    // From here the document is stored: a confirmation again updates it.
    lbID->setText(QString::number(esito.IdDocumento));
    doc.Testata.Id = esito.IdDocumento;
    // A server that stops answering now takes nothing of the document back:
    // a follow-up that could not be recorded says so itself, and a break it
    // did not speak of is told once at the end.
    const int interruzioni = m_ctx.Conn.interruzioni();
    bool detto = false;

    if (fattura.Esito == EsitoFatturaElettronica::Scritta) {
        const EsitoPosa posa = PosaFatturaElettronica(m_ctx, fattura, nomeSostituito);
        for (const QString &m : posa.Messaggi)
            MsgBoxW(m, MsgBoxStyle::kOk, ProgramTitle(), QString(), this);
    }

    // The printer cannot take anything back: the receipt is sent from the
    // stored document once it is committed.
    if (doc.Testata.Tipo == QLatin1String("S"))
        detto = !ScontrinoDocumento(m_ctx).Emetti(doc, nuovo).Messaggio.isEmpty();

    if (fattura.Esito == EsitoFatturaElettronica::Scritta && fattura.EmettiFE)
        MsgBoxW(QStringLiteral("Documento elettronico generato in ") + m_ctx.PercorsoDati
                    + QString::fromLatin1(kCartellaFattureElettroniche) + QLatin1Char('/') + fattura.NomeFile
                    + QStringLiteral(".xml"),
                MsgBoxStyle::kOk, ProgramTitle(), QString(), this);

    const QString modello = TemplateDelTipo(CodiceTipoSelezionato());
    if (!modello.isEmpty())
        StampaDocumento(m_ctx, doc, m_ctx.PercorsoDati + modello, true);
    if (ckStampaLista->isChecked())
        StampaDocumento(m_ctx, doc, m_ctx.PercorsoDati + QStringLiteral("listaarticoli.vkr"), true);

    // Read back from a server that does not answer, the stored document
    // would look gone: the window closes on it as it is.
    if (m_ctx.Conn.interruzioni() == interruzioni)
        ApriDocumento(esito.IdDocumento, false);
    if (m_ctx.Conn.interruzioni() != interruzioni && !detto)
        MsgBoxW(kSalvatoPoiInterrotto, MsgBoxStyle::kOk + MsgBoxStyle::kExclamation, ProgramTitle(), QString(), this);
    if (p.ApriNuovo) {
        if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()); cornice && cornice->mdiArea()) {
            auto *nuova = new frmFatturazione(m_ctx);
            nuova->setAttribute(Qt::WA_DeleteOnClose);
            QMdiSubWindow *altra = cornice->mdiArea()->addSubWindow(nuova);
            altra->setAttribute(Qt::WA_DeleteOnClose);
            nuova->NuovoDocumento(true);
            nuova->Mostra();
        }
    }
    DatiModificati = false;
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(parentWidget()))
        cornice->close();
    else
        close();
}
