// The writer of the electronic-invoice text: every block of the file, in the
// order of the published schema, as lines of one blank of indent per depth
// ending in CR LF.
//
// Every text value is escaped on its way into the file, those the invoice
// keeps "as held" included, so no value can add markup; codes are written in
// their code table's own spelling whatever case they were typed in; country
// and province codes and tax codes in capitals, as the format wants them.
#pragma once

#include "einvoice/FatturaElettronicaBody.h"
#include "einvoice/FatturaElettronicaHeader.h"

#include <QString>

class FeXmlWriter
{
public:
    // `step` is the caller's step name: the writer sets it at the fixed
    // points of its blocks, so that a run-time error names where it arose.
    explicit FeXmlWriter(QString &step) : m_step(step) {}

    // The whole text, from the declaration line to the root's end tag.
    // Throws AppError (91 for a missing model object, 5 for a character that
    // XML cannot carry); `step` then holds the step in force.
    QString Build(const ::FatturaElettronicaHeader *header, const ::FatturaElettronicaBody *body);

private:
    void writeRoot(const DatiTrasmissioneType &dt);
    void writeDatiTrasmissione(const DatiTrasmissioneType &dt);
    void writeIdFiscale(int depth, const IdFiscaleType &iva, const QString &codiceFiscale);
    void writeAnagrafica(int depth, const AnagraficaType &an);
    void writeIndirizzo(int depth, const char *tag, const IndirizzoType &a, bool capSempre);
    void writeScontoMaggiorazione(int depth, const ScontoMaggiorazioneType &s);
    void writeCedentePrestatore(const CedentePrestatoreType &cp);
    void writeCessionarioCommittente(const CessionarioCommittenteType &cc);
    void writeDatiGeneraliDocumento(const DatiGeneraliDocumentoType &d);
    void writeDocumentiCorrelati(const DatiGeneraliType &g);
    void writeRiferimento(const char *tag, const DatiOrdineAcquistoType &item, bool codici);
    void writeDatiTrasporto(const DatiGeneraliType &g);
    void writeDatiBeniServizi(const DatiBeniServiziType &b);
    void writeDatiPagamento(const ::FatturaElettronicaBody &body);

    // Line forms.
    void open(int depth, const char *tag);
    void close(int depth, const char *tag);
    // A leaf whose value is already in its final form (numbers, fixed texts).
    void leafRaw(int depth, const char *tag, const QString &value);
    // A text leaf: plain form, optional cut, escaping.
    void leaf(int depth, const char *tag, const QString &value, int maxLength = -1);
    void leafUpper(int depth, const char *tag, const QString &value);
    void leafMoney(int depth, const char *tag, double value, int decimals);

    QString escaped(const char *tag, const QString &value, int maxLength = -1) const;

    QString &m_step;
    QString m_out;
};
