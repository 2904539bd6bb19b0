// The paper of the simulated receipt window: printed lines, each of runs in
// one font (or a picture), shown read-only on a scrolling strip. A receipt of
// a few hundred rows prints thousands of lines in one go; the strip keeps
// them as plain text and lays out only the lines it paints, so a line costs
// what its own text costs whatever the length of the roll. The user can
// still scroll, select with the mouse or the keyboard and copy.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

class CartaScontrino : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CartaScontrino(QWidget *parent = nullptr);

    // Empties the strip.
    void Svuota();
    // Appends text in a font at the end of the last line: a line break
    // ('\n', '\r' or the paragraph separator) starts a new line.
    void Aggiungi(const QString &testo, const QFont &font);
    // Appends a picture to the last line, standing on its baseline.
    void AggiungiImmagine(const QImage &immagine);
    // Shows the end of the roll, where the printer writes.
    void MostraFine();

    // The whole text: lines joined by '\n', a picture as U+FFFC.
    QString Testo() const;
    int NumeroRighe() const { return int(m_righe.size()); }
    QString TestoRiga(int riga) const;
    // The font of the first run of a line (the default font for an empty one).
    QFont FontRiga(int riga) const;
    // The selected text, as the copy puts it on the clipboard.
    QString TestoSelezionato() const;
    void SelezionaTutto();
    // Where a line stands now, in the coordinates of the viewport.
    QRect RettangoloRiga(int riga) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A run of text in one font, or a picture (stile -1).
    struct Tratto
    {
        int stile = 0;
        QString testo;
        QImage immagine;
    };
    struct Riga
    {
        std::vector<Tratto> tratti;
        int lunghezza = 0;   // characters, a picture counting one
        int larghezza = 0;   // pixels
        int alto = 0;        // above the baseline
        int basso = 0;       // below it
    };
    // A font in use with what the strip measures with it once.
    struct Stile
    {
        QFont font;
        int alto = 0, basso = 0;
        qreal avanzamento = 0;   // one character, fractions included
    };
    // A place in the text: line and character.
    struct Punto
    {
        int riga = 0, colonna = 0;
        bool operator<(const Punto &p) const { return riga != p.riga ? riga < p.riga : colonna < p.colonna; }
        bool operator==(const Punto &p) const { return riga == p.riga && colonna == p.colonna; }
    };

    int stile(const QFont &font);
    void misura(Riga &riga) const;
    void aggiungiTratto(Tratto tratto);
    void nuovaRiga();
    int cima(int riga) const;
    int altezzaRiga(int riga) const;
    int rigaA(int y) const;
    Punto puntoA(const QPoint &pos) const;
    int xColonna(const Riga &riga, int colonna) const;
    void aggiornaBarre();
    void copia() const;
    QString testoTra(Punto da, Punto a) const;

    std::vector<Stile> m_stili;
    // The height of an empty line, measured once for the strip's font and
    // the viewport's resolution it was measured at.
    struct RigaVuota
    {
        QFont font;
        int dpi = 0;
        int alto = 0, basso = 0;
    };
    mutable std::optional<RigaVuota> m_rigaVuota;
    std::vector<Riga> m_righe;
    std::vector<int> m_cime;   // the top of each line but the last, in pixels from the top of the roll
    int m_larghezzaMassima = 0;
    Punto m_ancora, m_posizione;   // the selection, from where it started to where it ends now
};
