// The receipt paper: lines kept as runs of text, measured by the widths of
// their fonts' characters (the receipt fonts are monospaced), painted only
// where the viewport shows them.
#include "fiscal/CartaScontrino.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QtMath>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>

namespace {

// Line tops and column positions are kept in paper coordinates that start inside this margin.
// Painting, hit testing and RettangoloRiga each add it together with the scroll offset, and
// aggiornaBarre counts it on both sides, so all four must keep using the same value.
constexpr int kMargine = 4;   // between the edge of the strip and the text

// A LineSeparator is not a break here: it stays inside the run's text, and testoTra turns it into
// a newline when the text is read out.
bool aCapo(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

} // namespace

CartaScontrino::CartaScontrino(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    Svuota();
}

// Leaves one empty line rather than none, because the rest of the class calls back() on m_righe
// and m_cime without checking. The two vectors run in parallel, one top per line. m_stili is kept,
// so fonts already met are not measured again.
void CartaScontrino::Svuota()
{
    m_righe.assign(1, Riga());
    m_cime.assign(1, 0);
    m_larghezzaMassima = 0;
    m_ancora = m_posizione = Punto();
    misura(m_righe.back());
    aggiornaBarre();
    viewport()->update();
}

// Returns the index of the font in m_stili, measuring and adding it the first time. Runs store
// this index, so entries must not be removed or reordered while any run exists.
int CartaScontrino::stile(const QFont &font)
{
    for (size_t i = 0; i < m_stili.size(); ++i)
        if (m_stili[i].font == font)
            return int(i);
    Stile s;
    s.font = font;
    const QFontMetricsF fm(font, viewport());
    s.alto = qCeil(fm.ascent());
    s.basso = qCeil(fm.descent()) + 1;
    // One width serves every character of the font; xColonna, puntoA and paintEvent multiply it by
    // character counts instead of measuring the text.
    s.avanzamento = fm.horizontalAdvance(QLatin1Char('M'));
    m_stili.push_back(s);
    return int(m_stili.size() - 1);
}

// Recomputes a line from its runs. Height above and below the baseline is maximised separately
// because runs of different fonts share one baseline: runs of 12+4 and 9+6 pixels give a line of
// 12+6 = 18, not 16.
void CartaScontrino::misura(Riga &riga) const
{
    riga.lunghezza = 0;
    riga.alto = riga.basso = 0;
    qreal larghezza = 0;
    for (const Tratto &t : riga.tratti) {
        // A negative style marks an image: it counts as one column and stands wholly above the
        // baseline.
        if (t.stile < 0) {
            riga.lunghezza += 1;
            larghezza += t.immagine.width();
            riga.alto = std::max(riga.alto, t.immagine.height());
        } else {
            const Stile &s = m_stili[size_t(t.stile)];
            riga.lunghezza += int(t.testo.size());
            larghezza += qreal(t.testo.size()) * s.avanzamento;
            riga.alto = std::max(riga.alto, s.alto);
            riga.basso = std::max(riga.basso, s.basso);
        }
    }
    riga.larghezza = qCeil(larghezza);
    if (riga.tratti.empty() || (riga.alto == 0 && riga.basso == 0)) {
        // An empty line is as tall as the strip's own font.
        const int dpi = viewport()->logicalDpiY();
        // The metrics of an empty line are cached because nuovaRiga measures one for every line
        // added; a change of font or screen resolution renews them.
        if (!m_rigaVuota || m_rigaVuota->dpi != dpi || m_rigaVuota->font != font()) {
            const QFontMetrics fm(font(), viewport());
            m_rigaVuota = RigaVuota{font(), dpi, fm.ascent(), fm.descent() + 1};
        }
        riga.alto = m_rigaVuota->alto;
        riga.basso = m_rigaVuota->basso;
    }
}

// Only the last line ever grows. Text in the same style as the run before it is joined to that
// run, while images always get a run of their own. The scroll bars are left to the caller, so a
// text of many lines updates them once.
void CartaScontrino::aggiungiTratto(Tratto tratto)
{
    Riga &r = m_righe.back();
    if (tratto.stile >= 0 && !r.tratti.empty() && r.tratti.back().stile == tratto.stile)
        r.tratti.back().testo += tratto.testo;
    else
        r.tratti.push_back(std::move(tratto));
    misura(r);
    m_larghezzaMassima = std::max(m_larghezzaMassima, r.larghezza);
}

void CartaScontrino::nuovaRiga()
{
    // The new top must be pushed before the new line is added, while the last index still means
    // the line being closed. With a last top of 16 and a height of 16 it is 32. This fixes the
    // closed line's height: any later change to it requires the tops to be recomputed, as
    // changeEvent does.
    m_cime.push_back(m_cime.back() + altezzaRiga(int(m_righe.size()) - 1));
    m_righe.emplace_back();
    misura(m_righe.back());
}

void CartaScontrino::Aggiungi(const QString &testo, const QFont &font)
{
    const int s = stile(font);
    qsizetype inizio = 0;
    // The loop runs one step past the end so that the last piece is added without a break after
    // it. "AB\n\nC" gives the lines "AB", an empty one and "C"; the last stays open, and the next
    // call continues on it.
    for (qsizetype i = 0; i <= testo.size(); ++i) {
        if (i < testo.size() && !aCapo(testo[i]))
            continue;
        if (i > inizio)
            aggiungiTratto({s, testo.mid(inizio, i - inizio), QImage()});
        if (i < testo.size()) {
            if (m_righe.back().tratti.empty())
                // An empty line ended in this font: as tall as the font.
                aggiungiTratto({s, QString(), QImage()});
            nuovaRiga();
        }
        inizio = i + 1;
    }
    aggiornaBarre();
    viewport()->update();
}

// The image joins the current line, after any text already there, and does not end it.
void CartaScontrino::AggiungiImmagine(const QImage &immagine)
{
    aggiungiTratto({-1, QString(), immagine});
    aggiornaBarre();
    viewport()->update();
}

void CartaScontrino::MostraFine()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    horizontalScrollBar()->setValue(0);
}

int CartaScontrino::cima(int riga) const { return m_cime[size_t(riga)]; }

int CartaScontrino::altezzaRiga(int riga) const
{
    const Riga &r = m_righe[size_t(riga)];
    return r.alto + r.basso;
}

int CartaScontrino::rigaA(int y) const
{
    const auto dopo = std::upper_bound(m_cime.begin(), m_cime.end(), y);
    return std::max(0, int(dopo - m_cime.begin()) - 1);
}

// Must run after each change to the lines, the widget's font or the viewport's size. A last line
// at 160, 16 high, makes 160 + 16 + 8 = 184 pixels; in a viewport 100 high the range is 0 to 84.
void CartaScontrino::aggiornaBarre()
{
    const int ultima = int(m_righe.size()) - 1;
    const int altezza = cima(ultima) + altezzaRiga(ultima) + 2 * kMargine;
    const QSize vista = viewport()->size();
    verticalScrollBar()->setRange(0, std::max(0, altezza - vista.height()));
    verticalScrollBar()->setPageStep(vista.height());
    verticalScrollBar()->setSingleStep(std::max(1, QFontMetrics(font(), viewport()).height()));
    horizontalScrollBar()->setRange(0, std::max(0, m_larghezzaMassima + 2 * kMargine - vista.width()));
    horizontalScrollBar()->setPageStep(vista.width());
}

// Turns a column into a distance from the line's left edge, without margin or scrolling. With a
// run of 3 characters 8 wide followed by one 10 wide, column 5 is 24 + 2 * 10 = 44. A column past
// the end gives the line's full width.
int CartaScontrino::xColonna(const Riga &riga, int colonna) const
{
    qreal x = 0;
    for (const Tratto &t : riga.tratti) {
        const int n = t.stile < 0 ? 1 : int(t.testo.size());
        const qreal passo = t.stile < 0 ? t.immagine.width() : m_stili[size_t(t.stile)].avanzamento;
        if (colonna <= n)
            return qRound(x + (t.stile < 0 ? (colonna > 0 ? passo : 0) : colonna * passo));
        colonna -= n;
        x += n * passo;
    }
    return qRound(x);
}

// The inverse of xColonna, from viewport pixels to line and column. A point above the first line
// gives the start of the paper, one below the last line falls on that line, and one to the right
// of a line gives its length.
CartaScontrino::Punto CartaScontrino::puntoA(const QPoint &pos) const
{
    const int y = pos.y() + verticalScrollBar()->value() - kMargine;
    const int x = pos.x() + horizontalScrollBar()->value() - kMargine;
    Punto p;
    if (y < 0)
        return p;
    p.riga = rigaA(y);
    const Riga &r = m_righe[size_t(p.riga)];
    // The nearest gap between two characters.
    qreal sinistra = 0;
    for (const Tratto &t : r.tratti) {
        const int n = t.stile < 0 ? 1 : int(t.testo.size());
        const qreal passo = t.stile < 0 ? t.immagine.width() : m_stili[size_t(t.stile)].avanzamento;
        if (passo > 0 && x < sinistra + n * passo) {
            // Adding 0.5 rounds to the nearer gap: with characters 8 wide, x = 11 gives column 1
            // and x = 13 gives column 2. The clamp keeps clicks in the left margin at column 0.
            p.colonna += std::clamp(int((x - sinistra) / passo + 0.5), 0, n);
            return p;
        }
        p.colonna += n;
        sinistra += n * passo;
    }
    return p;
}

void CartaScontrino::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect area = event->rect();
    const int dy = verticalScrollBar()->value() - kMargine;
    const int dx = horizontalScrollBar()->value() - kMargine;
    // The anchor may lie after the position when the user drags backwards, so the ends are sorted
    // before use.
    Punto da = std::min(m_ancora, m_posizione), a = std::max(m_ancora, m_posizione);
    const bool selezione = !(da == a);
    const QPalette &pal = palette();
    const int prima = rigaA(area.top() + dy);
    const int ultima = rigaA(area.bottom() + dy);
    for (int i = prima; i <= ultima && i < int(m_righe.size()); ++i) {
        const Riga &r = m_righe[size_t(i)];
        const int top = cima(i) - dy;
        if (selezione && da.riga <= i && i <= a.riga) {
            const int x0 = i == da.riga ? xColonna(r, da.colonna) : 0;
            // A selection across the line's end shows the line break too.
            const int x1 = i == a.riga ? xColonna(r, a.colonna) : r.larghezza + 4;
            if (x1 > x0)
                p.fillRect(QRect(x0 - dx, top, x1 - x0, altezzaRiga(i)), pal.brush(QPalette::Highlight));
        }
        qreal x = -dx;
        const int base = top + r.alto;
        int colonna = 0;
        for (const Tratto &t : r.tratti) {
            if (t.stile < 0) {
                p.drawImage(QPointF(x, base - t.immagine.height()), t.immagine);
                x += t.immagine.width();
                ++colonna;
                continue;
            }
            const Stile &s = m_stili[size_t(t.stile)];
            p.setFont(s.font);
            // The selected part of a run in the highlighted text colour.
            const int n = int(t.testo.size());
            // On lines outside the selection these values clamp to s0 = n and s1 = 0, so the first
            // call below draws the whole run in the normal colour and the other two draw nothing.
            // With columns 2 to 5 selected in a run of 8, the calls draw 0-2, 2-5 and 5-8.
            const int inizioSel = selezione && da.riga <= i && i <= a.riga ? (i == da.riga ? da.colonna : 0) : n + colonna;
            const int fineSel = selezione && da.riga <= i && i <= a.riga ? (i == a.riga ? a.colonna : INT_MAX) : 0;
            const int s0 = std::clamp(inizioSel - colonna, 0, n), s1 = std::clamp(fineSel - colonna, 0, n);
            const auto scrivi = [&](int da_, int a_, QPalette::ColorRole ruolo) {
                if (a_ <= da_)
                    return;
                p.setPen(pal.color(ruolo));
                p.drawText(QPointF(x + da_ * s.avanzamento, base), t.testo.mid(da_, a_ - da_));
            };
            scrivi(0, s0, QPalette::Text);
            scrivi(s0, s1, QPalette::HighlightedText);
            scrivi(std::max(s0, s1), n, QPalette::Text);
            x += n * s.avanzamento;
            colonna += n;
        }
    }
}

void CartaScontrino::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    aggiornaBarre();
}

void CartaScontrino::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Only lines without runs take their height from the widget's font; the others keep the
        // fonts of their runs. As those heights may change, every top is then rebuilt.
        for (Riga &r : m_righe)
            if (r.tratti.empty())
                misura(r);
        int y = 0;
        for (size_t i = 0; i < m_righe.size(); ++i) {
            m_cime[i] = y;
            y += altezzaRiga(int(i));
        }
        aggiornaBarre();
    }
}

void CartaScontrino::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_posizione = puntoA(event->position().toPoint());
    // With Shift held the anchor stays and the selection extends to the click; otherwise both ends
    // meet and the selection is emptied.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_ancora = m_posizione;
    viewport()->update();
}

void CartaScontrino::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_posizione = puntoA(event->position().toPoint());
    viewport()->update();
}

void CartaScontrino::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The whole line, as a printed line is what one copies from a receipt.
    if (event->button() != Qt::LeftButton)
        return;
    const Punto p = puntoA(event->position().toPoint());
    m_ancora = {p.riga, 0};
    m_posizione = {p.riga, m_righe[size_t(p.riga)].lunghezza};
    viewport()->update();
}

// Home and End act only with Ctrl, but are consumed either way and never reach the base class.
void CartaScontrino::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copia();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelezionaTutto();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            v->setValue(v->maximum());
        return;
    default:
        // Arrows and page keys scroll; typed text goes nowhere.
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void CartaScontrino::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copiaAzione = menu.addAction(QStringLiteral("&Copia"), this, [this] { copia(); });
    copiaAzione->setShortcut(QKeySequence::Copy);
    copiaAzione->setEnabled(!(m_ancora == m_posizione));
    menu.addSeparator();
    QAction *tutto = menu.addAction(QStringLiteral("Seleziona tutto"), this, [this] { SelezionaTutto(); });
    tutto->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void CartaScontrino::SelezionaTutto()
{
    m_ancora = Punto();
    m_posizione = {int(m_righe.size()) - 1, m_righe.back().lunghezza};
    viewport()->update();
}

void CartaScontrino::copia() const
{
    const QString t = TestoSelezionato();
    // With nothing selected the clipboard keeps what it held.
    if (!t.isEmpty())
        QApplication::clipboard()->setText(t);
}

// The rectangle is in viewport coordinates, so it moves with scrolling. An empty line still gets a
// width of 1, and an index out of range gives a null rectangle.
QRect CartaScontrino::RettangoloRiga(int riga) const
{
    if (riga < 0 || riga >= int(m_righe.size()))
        return QRect();
    return QRect(kMargine - horizontalScrollBar()->value(), cima(riga) + kMargine - verticalScrollBar()->value(),
                 std::max(1, m_righe[size_t(riga)].larghezza), altezzaRiga(riga));
}

QString CartaScontrino::TestoRiga(int riga) const
{
    QString t;
    if (riga < 0 || riga >= int(m_righe.size()))
        return t;
    // An image yields one placeholder character, so positions in this string match the columns
    // counted by misura; testoTra cuts by them.
    for (const Tratto &tr : m_righe[size_t(riga)].tratti)
        t += tr.stile < 0 ? QString(QChar::ObjectReplacementCharacter) : tr.testo;
    return t;
}

// The font of the first text run, which may be the empty run Aggiungi leaves on a blank line.
// Lines with no text run give the widget's font.
QFont CartaScontrino::FontRiga(int riga) const
{
    if (riga < 0 || riga >= int(m_righe.size()))
        return font();
    for (const Tratto &tr : m_righe[size_t(riga)].tratti)
        if (tr.stile >= 0)
            return m_stili[size_t(tr.stile)].font;
    return font();
}

QString CartaScontrino::testoTra(Punto da, Punto a) const
{
    QString t;
    for (int i = da.riga; i <= a.riga && i < int(m_righe.size()); ++i) {
        const QString riga = TestoRiga(i);
        const int inizio = i == da.riga ? da.colonna : 0;
        const int fine = i == a.riga ? a.colonna : int(riga.size());
        t += riga.mid(inizio, fine - inizio);
        if (i < a.riga)
            t += QLatin1Char('\n');
    }
    // Printed paper holds no non-breaking blanks.
    t.replace(QChar::Nbsp, QLatin1Char(' '));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

QString CartaScontrino::TestoSelezionato() const
{
    return testoTra(std::min(m_ancora, m_posizione), std::max(m_ancora, m_posizione));
}

QString CartaScontrino::Testo() const
{
    return testoTra(Punto(), {int(m_righe.size()) - 1, m_righe.back().lunghezza});
}
