// A small pull reader of XML read piece by piece from a device, for the
// large members of a workbook (a sheet, its shared strings): it holds only
// the piece in hand, never the whole member, and gives names, attributes and
// text as bytes, so that a cell's value reaches SQLite without a conversion.
//
// It knows what those members use: elements with attributes (a namespace
// prefix is left out of the name), text with the five named entities and
// character references, CDATA, comments and processing instructions (both
// skipped). A document type, an element that does not close in order, a
// token longer than kMassimoToken or a truncated member is an error.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

class QIODevice;

class ScorriXml
{
public:
    enum class Evento { Inizio, Fine, Testo, FineDocumento, Errore };

    // Longest tag or text run taken in one piece.
    static constexpr qsizetype kMassimoToken = 64 * 1024 * 1024;

    explicit ScorriXml(QIODevice &device);

    Evento prossimo();

    // Of the last Inizio or Fine: the name without its prefix.
    QByteArrayView nome() const { return m_nome; }
    // Of the last Inizio: an attribute's value as written (no entities
    // undone: for references, types and numbers), empty when missing.
    QByteArrayView attributo(QByteArrayView nome) const;
    // The same with entities undone.
    QByteArray attributoTesto(QByteArrayView nome) const;
    // Of the last Testo: the text, entities undone, line ends as "\n".
    QByteArrayView testo() const { return m_testo; }
    // How many elements are open.
    int profondita() const { return int(m_lunghezze.size()); }
    // Why the last Errore.
    const QString &errore() const { return m_errore; }

    // Reads to the end of the element just begun, joining the text of its
    // <t> elements that are not inside an <rPh> (a phonetic run): the text
    // of a shared or inline string. False on an error.
    bool testoStringa(QByteArray &out);

    // Entities and character references undone; false for a malformed one.
    static bool decodifica(QByteArrayView grezzo, QByteArray &out);

private:
    bool riempi();
    Evento errore(const QString &perche);
    bool chiudi(QByteArrayView nome);

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_finito = false;
    bool m_iniziato = false;
    bool m_fineSospesa = false;          // a <x/> gives its end next
    QByteArrayView m_nome;
    QByteArrayView m_tag;                // the last start tag's inside
    QByteArrayView m_testo;
    QByteArray m_testoProprio;           // a text that needed undoing
    QByteArray m_nomeFine;               // the name of a synthesised end
    QByteArray m_pila;                   // the open elements' names, end to end
    std::vector<int> m_lunghezze;
    QString m_errore;
};
