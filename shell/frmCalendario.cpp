// The date picker.
#include "shell/frmCalendario.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "shell/ModIni.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTextCharFormat>

namespace {

constexpr const char16_t *kFinestra = u"frmCalendario";
constexpr const char *kSezione = "CALENDAR";
// Layout sizes are written in twips and turned into pixels by Pixel. The same margin goes around
// the calendar, between it and the buttons and between the two buttons.
constexpr int kMargine = Pixel(120);
constexpr int kLarghezzaPulsante = Pixel(1455);
constexpr int kAltezzaPulsante = Pixel(495);
// The calendar is never narrower than at the design's own sizes.
constexpr int kLarghezzaMinima = Pixel(4200);
const QColor kGriglia(0x80, 0x80, 0x80);

// A font size of the settings, in points; what is no positive number keeps
// the size the calendar has.
qreal punti(const char *chiave, const char *predefinito)
{
    return ValNum(GetIniData(QLatin1String(chiave), QLatin1String(predefinito), QLatin1String(kSezione)));
}

} // namespace

// The picker is built complete here: controls first, then the click connections, then
// impostaCalendario, which styles the calendar and sizes the window. The child widgets belong to
// the dialog through their Qt parent, so nothing deletes them by hand.
frmCalendario::frmCalendario(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCalendario"));
    setModal(true);
    setFont(Carattere());
    setWindowTitle(QStringLiteral("Calendario"));

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    // The buttons start with an empty rectangle because their place depends on the calendar's
    // size, which impostaCalendario knows only after the fonts are set.
    cmdConferma = Pulsante(this, "cmdConferma", QRect(), QStringLiteral("conferma"));
    cmdAnnulla = Pulsante(this, "cmdAnnulla", QRect(), QStringLiteral("annulla"));

    connect(cmdConferma, &vkMultiButton::Click, this, &frmCalendario::cmdConferma_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmCalendario::cmdAnnulla_Click);

    Riporta(u"Form_Load", kFinestra, [&] { impostaCalendario(); });
}

frmCalendario::~frmCalendario() = default;

void frmCalendario::impostaCalendario()
{
    // Day and month names in Italian whatever the machine's language, the
    // week from Monday.
    Calendar1->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // Set after the locale, because the locale brings its own first day of the week.
    Calendar1->setFirstDayOfWeek(Qt::Monday);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    Calendar1->setGridVisible(true);

    const qreal titolo = punti("TITLEFONTSIZE", "12");
    const qreal giorni = punti("DAYFONTSIZE", "8.25");
    const qreal numeri = punti("GRIDFONTSIZE", "8.25");

    // Day names and day numbers in black, weekends included; grey grid lines.
    QTextCharFormat intestazione = Calendar1->headerTextFormat();
    intestazione.setForeground(Qt::black);
    // Qt refuses point sizes that are not above zero, hence this test before each size is applied.
    if (giorni > 0)
        intestazione.setFontPointSize(giorni);
    Calendar1->setHeaderTextFormat(intestazione);
    // Qt paints Saturday and Sunday in red by default. The loop runs from Monday (1) to Sunday
    // (7), and changes only the text colour of the format already in place.
    for (int g = Qt::Monday; g <= Qt::Sunday; ++g) {
        QTextCharFormat f = Calendar1->weekdayTextFormat(Qt::DayOfWeek(g));
        f.setForeground(Qt::black);
        Calendar1->setWeekdayTextFormat(Qt::DayOfWeek(g), f);
    }
    // This is the name Qt gives its inner day grid, not part of its public interface. If no such
    // child is found, the grid keeps its own font and line colour and the rest still works.
    if (auto *vista = Calendar1->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))) {
        QFont f = vista->font();
        if (numeri > 0)
            f.setPointSizeF(numeri);
        vista->setFont(f);
        vista->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(kGriglia.name()));
    }
    // The title: month and year on the navigation bar.
    for (const char *nome : {"qt_calendar_monthbutton", "qt_calendar_yearbutton", "qt_calendar_yearedit"}) {
        if (auto *w = Calendar1->findChild<QWidget *>(QLatin1String(nome))) {
            QFont f = w->font();
            if (titolo > 0)
                f.setPointSizeF(titolo);
            f.setBold(true);
            w->setFont(f);
            QPalette p = w->palette();
            // The month and year controls are buttons and the year editor is a spin box. They take
            // their text colour from different palette roles, so all three are set.
            p.setColor(QPalette::ButtonText, Qt::black);
            p.setColor(QPalette::WindowText, Qt::black);
            p.setColor(QPalette::Text, Qt::black);
            w->setPalette(p);
        }
    }

    // A fixed window sized to what the calendar needs at these font sizes.
    const QSize cal = Calendar1->sizeHint().expandedTo(QSize(kLarghezzaMinima, 0));
    Calendar1->setGeometry(kMargine, kMargine, cal.width(), cal.height());
    const int yPulsanti = kMargine + cal.height() + kMargine;
    const int destra = kMargine + cal.width();
    // The buttons are aligned to the calendar's right edge. With a calendar 4200 twips wide,
    // destra is 4320, conferma runs from 2865 to 4320, annulla starts at 1290 and the window is
    // 4440 wide.
    cmdConferma->setGeometry(destra - kLarghezzaPulsante, yPulsanti, kLarghezzaPulsante, kAltezzaPulsante);
    cmdAnnulla->setGeometry(destra - 2 * kLarghezzaPulsante - kMargine, yPulsanti, kLarghezzaPulsante,
                            kAltezzaPulsante);
    setFixedSize(destra + kMargine, yPulsanti + kAltezzaPulsante + kMargine);
}

void frmCalendario::SetData(const QDate &data)
{
    if (!data.isValid())
        return;
    Calendar1->setSelectedDate(data);
    // The page is set as well as the selection, so the date's month comes into view even if the
    // date was already selected and another month was being shown.
    Calendar1->setCurrentPage(data.year(), data.month());
}

QDate frmCalendario::Data() const { return Calendar1->selectedDate(); }

void frmCalendario::cmdConferma_Click()
{
    Riporta(u"cmdConferma_Click", kFinestra, [&] {
        // The tag is filled before the dialog closes, because ScegliData reads it as soon as exec
        // returns. 5 March 2024 gives "05/03/2024"; in Qt formats MM is the month and mm the
        // minutes.
        m_tag = Calendar1->selectedDate().toString(QStringLiteral("dd/MM/yyyy"));
        QDialog::accept();
    });
}

void frmCalendario::cmdAnnulla_Click()
{
    m_tag.clear();
    QDialog::reject();
}

void frmCalendario::reject()
{
    // QDialog calls this virtual method for Escape and for the close box. Clearing the tag keeps a
    // date confirmed in an earlier showing from being taken as the new answer.
    m_tag.clear();
    QDialog::reject();
}

void frmCalendario::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_centrata)
        return;
    // Centring is done at the first showing only, so a window shown again stays where the user
    // moved it.
    m_centrata = true;
    CentraSulloSchermo(*this);
}

bool ScegliData(QDate &data, QWidget *parent)
{
    frmCalendario dlg(parent);
    dlg.SetData(data);
    dlg.exec();
    // The tag, not the result of exec, tells whether a date was confirmed. The caller's date is
    // written only past this test.
    if (dlg.tag().isEmpty())
        return false;
    data = dlg.Data();
    return true;
}
