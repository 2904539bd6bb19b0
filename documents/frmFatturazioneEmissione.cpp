// The document window's part of an issue: the checks made before anything is
// written, with their messages and the field the cursor goes back to, the
// customer matched against the register, and the question about an
// electronic invoice already made for the document.
#include "documents/frmFatturazione.h"

#include "data/modCombo.h"
#include "data/modLingua.h"
#include "documents/ControlliCliente.h"
#include "documents/ControlliEmissione.h"
#include "documents/frmCheckCFPIVA.h"
#include "platform/MsgBox.h"
#include "platform/iGrid.h"
#include "shell/Sound.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>

namespace {

constexpr int kDurataBeep = 440;
constexpr int kFrequenzaBeep = 500;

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
    case CampoEmissione::Nessuno: break;
    }
    if (campo)
        campo->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmFatturazione::PreparaEmissione(PreparazioneEmissione &p)
{
    p = PreparazioneEmissione();
    switch (EsaminaRigaFinale(m_righe->Righe())) {
    case RigaFinale::Ferma:
        // A row still being typed: the issue waits for it.
        Beep(kFrequenzaBeep, kDurataBeep);
        return false;
    case RigaFinale::Togli:
        iGridFat->RemoveRow(iGridFat->RowCount());
        break;
    case RigaFinale::Tieni:
        break;
    }

    StatoControlli stato;
    stato.DocExtVisibile = !frDocExt->isHidden();
    stato.NomeScelto = idClienteScelto() > 0;
    const EsitoControlli esito = ControllaDocumento(m_ctx, Valori(), stato);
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
        }
    }

    stato.NazioneScelta = cbNazione->currentIndex() >= 0 && cbNazione->itemText(cbNazione->currentIndex()) == cbNazione->currentText();
    stato.ProvinciaScelta = cbProvincia->currentIndex() >= 0;
    if (!rifiuta(ControllaPagamentoENazione(Valori(), stato)))
        return false;

    QString messaggio;
    if (!ControllaNumero(m_ctx, Valori().Testata, messaggio)) {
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
