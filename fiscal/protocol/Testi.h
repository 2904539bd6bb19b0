// What every printer family does with bytes that cross the line: text from
// outside (descriptions, codes, header lines, barcodes) made fit for a frame,
// answers read by position only after their length was checked, and receive
// buffers that never grow without a cap.
#pragma once

#include <QByteArray>
#include <QString>

namespace protocollo {

// A text from outside in the printer's one-byte code page: cleaned at
// `livello` (as CleanPrinterText, which also trims it), then, whatever the
// level, without any byte below 0x20, 0x7F or any byte of `delimitatori`,
// and cut to `limite` bytes (no cut when `limite` < 0).
QByteArray TestoSicuro(const QString &testo, int livello, int limite, const QByteArray &delimitatori,
                       bool maiuscolo = false);
// A text from outside in the printer's one-byte code page with nothing
// changed but the bytes that must not reach a frame taken out (every byte
// below 0x20, 0x7F), then cut to `limite` bytes (no cut when `limite` < 0):
// for the protocols whose texts keep their blanks and are not cleaned.
QByteArray SoloStampabili(const QString &testo, int limite);
// A code (tax code, VAT number, lottery code): ASCII letters and digits
// only, in upper case, cut to `limite`.
QByteArray CodiceSicuro(const QString &codice, int limite);

// `lunghezza` bytes of `risposta` from the 1-based `posizione`; empty when
// the answer does not hold them all, so no field is read past its end.
QByteArray Campo(const QByteArray &risposta, int posizione, int lunghezza);

// A receive buffer with a cap: what would take it past the cap is refused
// and the buffer marked as overflowed, so a line that never stops sending
// cannot grow it for ever.
class BufferLimitato
{
public:
    explicit BufferLimitato(QByteArray &dati, qsizetype cap) : m_dati(dati), m_cap(cap) {}
    // False (and nothing appended) when the cap would be passed.
    bool Aggiungi(const QByteArray &pezzo);
    bool Traboccato() const { return m_traboccato; }

private:
    QByteArray &m_dati;
    qsizetype m_cap;
    bool m_traboccato = false;
};

// The receive cap of one answer of the small-frame protocols.
constexpr qsizetype kCapRisposta = 8192;
// The highest number of reads of a loop that empties a line: a device that
// keeps sending cannot hold the driver there.
constexpr int kMaxLettureSvuotamento = 256;

} // namespace protocollo
