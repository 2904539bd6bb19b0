// The report window and the one instance the report runs share.
#include "reports/frmReport.h"

#include "controls/forms/Forms.h"
#include "data/Riporta.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "reports/VistaPagina.h"
#include "shell/PDFModule.h"
#include "shell/frmMail.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cmath>

namespace Quindaro {

namespace {

constexpr char16_t kForm[] = u"frmReport";

// The design's window sizes count the frame and the caption; the client
// area is this much smaller.
constexpr int kCorniceX = 8, kCorniceY = 30;
constexpr int kLarghezzaDesign = 11295, kAltezzaDesign = 6630;

const char *const kZoom[] = {"30", "40", "50", "60", "70", "80", "90", "100", "110", "120", "130", "140", "150"};

// The number a text begins with: blanks, tabs and line breaks skipped, an
// optional sign, "." the only decimal point, an optional exponent; 0 when
// the text does not begin with a number ("12,5" gives 12).
double Val(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);
    const auto cifra = [&](int i) { return i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9'); };
    int i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    bool cifre = false;
    while (cifra(i)) {
        ++i;
        cifre = true;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (cifra(i)) {
            ++i;
            cifre = true;
        }
    }
    if (!cifre)
        return 0;
    int fine = i;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            ++j;
        if (cifra(j)) {
            while (cifra(j))
                ++j;
            fine = j;
        }
    }
    bool ok = false;
    const double v = s.left(fine).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString Intero(double v)
{
    return QString::number(qint64(v));
}

// The small arrows of the page buttons: a bar at the side they go to for
// the first and last page.
enum class Freccia { Prima, Indietro, Avanti, Ultima };

QPixmap Disegno(Freccia f)
{
    constexpr int kLato = 12;
    QPixmap pm(kLato, kLato);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const bool sinistra = f == Freccia::Prima || f == Freccia::Indietro;
    const bool barra = f == Freccia::Prima || f == Freccia::Ultima;
    const qreal punta = sinistra ? (barra ? 3 : 2) : (barra ? 9 : 10);
    const qreal base = sinistra ? punta + 6 : punta - 6;
    QPainterPath tri;
    tri.moveTo(punta, kLato / 2.0);
    tri.lineTo(base, 1);
    tri.lineTo(base, kLato - 1);
    tri.closeSubpath();
    p.drawPath(tri);
    if (barra)
        p.drawRect(QRectF(sinistra ? 1 : kLato - 3, 1, 2, kLato - 2));
    return pm;
}

vkMultiButton *PulsantePagina(QWidget *parent, const char *nome, int left, Freccia f)
{
    vkMultiButton *b = Pulsante(parent, nome, Twips(left, 270, 315, 315));
    b->setPictureAlign(int(vkMultiButton::PictureAlignmentType::pcAlTop));
    b->setInsidePicture(Disegno(f));
    return b;
}

QPushButton *Comando(QWidget *parent, const char *nome, const QRect &geo, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    b->setGeometry(geo);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmReport::frmReport(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QStringLiteral("Report"));
    setFont(Carattere());
    resize(Twips(0, 0, kLarghezzaDesign, kAltezzaDesign).size() - QSize(kCorniceX, kCorniceY));

    // The places are the design's, eased where the program's font is wider
    // than the one the window was drawn for: the page fields and buttons sit
    // closer, so that the last button clears the zoom box, and the print
    // options take the room their texts need from the print button.
    Frame1 = Cornice(this, "Frame1", Twips(120, 0, 4065, 735));
    Label30 = Scritta(Frame1, "Label30", Twips(90, 320, 390, 210), QStringLiteral("pag."), Qt::AlignLeft | Qt::AlignTop);
    lbPag = Valore(Frame1, "lbPag", Twips(495, 300, 495, 255), font(), QStringLiteral("0"),
                   Qt::AlignRight | Qt::AlignVCenter);
    Label31 = Scritta(Frame1, "Label31", Twips(990, 320, 210, 210), QStringLiteral("di"), Qt::AlignHCenter | Qt::AlignTop);
    lbPagNum = Valore(Frame1, "lbPagNum", Twips(1200, 300, 495, 255), font(), QStringLiteral("0"),
                      Qt::AlignRight | Qt::AlignVCenter);
    cmdFirst = PulsantePagina(Frame1, "cmdFirst", 1800, Freccia::Prima);
    cmdBack = PulsantePagina(Frame1, "cmdBack", 2130, Freccia::Indietro);
    cmdFwd = PulsantePagina(Frame1, "cmdFwd", 2460, Freccia::Avanti);
    cmdLast = PulsantePagina(Frame1, "cmdLast", 2790, Freccia::Ultima);
    Label2 = Scritta(Frame1, "Label2", Twips(3165, 120, 810, 195), QStringLiteral("zoom "), Qt::AlignLeft | Qt::AlignTop);
    cbZoom = Lista(Frame1, "cbZoom", Twips(3165, 300, 810, 315), true);

    Label4 = Scritta(this, "Label4", Twips(4290, 0, 1590, 225), QStringLiteral("tipo stampa"),
                     Qt::AlignHCenter | Qt::AlignTop);
    opSta0 = Opzione(this, "opSta0", Twips(4290, 240, 1590, 225), QStringLiteral("questa pagina"));
    opSta1 = Opzione(this, "opSta1", Twips(4290, 465, 1590, 225), QStringLiteral("tutte le pagine"));
    opSta1->setChecked(true);
    cmdPrint = Comando(this, "cmdPrint", Twips(5895, 60, 1080, 675), QStringLiteral("stampa"));
    Label1 = Scritta(this, "Label1", Twips(7050, 0, 2565, 225), QStringLiteral("stampa su :"),
                     Qt::AlignLeft | Qt::AlignTop);
    cbPrinters = Lista(this, "cbPrinters", Twips(7020, 240, 2595, 315), false);
    cmdPDF = Comando(this, "cmdPDF", Twips(9660, 0, 1575, 375), QStringLiteral("salva PDF"));
    cmdMail = Comando(this, "cmdMail", Twips(9660, 360, 1575, 375), QStringLiteral("invia mail"));
    cmdPDF->hide();
    cmdMail->hide();

    // The design's width leaves the PDF and mail buttons a few pixels short
    // of the right border: the window opens wide enough to show them whole,
    // with the margin it has on the left.
    resize(qMax(width(), cmdPDF->geometry().right() + 1 + Pixel(120)), height());
    // The design's size shows little more than a strip of the page: on a
    // larger screen the preview opens over most of it, so a whole A4 page at
    // the starting zoom can be read without resizing first.
    if (const QScreen *schermo = QGuiApplication::primaryScreen()) {
        const QRect libero = schermo->availableGeometry();
        resize(qMax(width(), libero.width() * 4 / 5), qMax(height(), libero.height() * 9 / 10));
    }

    vistaVP = new VistaPagina(m_vp, this);
    vistaVP->setObjectName(QStringLiteral("VP"));
    vistaVP->move(Twips(120, 780, 0, 0).topLeft());

    connect(cmdFirst, &vkMultiButton::Click, this, &frmReport::cmdFirst_Click);
    connect(cmdBack, &vkMultiButton::Click, this, &frmReport::cmdBack_Click);
    connect(cmdFwd, &vkMultiButton::Click, this, &frmReport::cmdFwd_Click);
    connect(cmdLast, &vkMultiButton::Click, this, &frmReport::cmdLast_Click);
    connect(cbZoom, &QComboBox::activated, this, &frmReport::cbZoom_Click);
    connect(cbPrinters, &QComboBox::currentIndexChanged, this, &frmReport::cbPrinters_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmReport::cmdPrint_Click);
    connect(cmdPDF, &QPushButton::clicked, this, &frmReport::cmdPDF_Click);
    connect(cmdMail, &QPushButton::clicked, this, &frmReport::cmdMail_Click);
    // Leaving the zoom box applies what was typed; the combo or its edit
    // line may hold the focus.
    cbZoom->installEventFilter(this);
    cbZoom->lineEdit()->installEventFilter(this);

    Form_Load();
    Form_Resize();
}

frmReport::~frmReport()
{
    // The view draws the viewer: it goes before the viewer does.
    delete vistaVP;
    vistaVP = nullptr;
}

void frmReport::Form_Load()
{
    Riporta(u"Form_Load", kForm, [&] {
        const QString corrente = CurrentPrinterName();
        int scelta = -1;
        {
            // Filling picks no printer of itself: only the current one is chosen.
            const QSignalBlocker blocco(cbPrinters);
            for (qint32 i = 1; i <= m_vp.PrinterCount(); ++i) {
                const QString nome = m_vp.PrinterName(i);
                cbPrinters->addItem(nome);
                if (nome == corrente)
                    scelta = cbPrinters->count() - 1;
            }
            cbPrinters->setCurrentIndex(-1);
        }
        if (scelta >= 0)
            cbPrinters->setCurrentIndex(scelta);

        {
            const QSignalBlocker blocco(cbZoom);
            for (const char *z : kZoom)
                cbZoom->addItem(QLatin1String(z));
            cbZoom->setEditText(QStringLiteral("80"));
        }
        applicaZoom();
    });
}

void frmReport::Form_Activate()
{
    Riporta(u"Form_Activate", kForm, [&] {
        if (FindPrinter(QLatin1String(kStampantePdf)) >= 0) {
            cmdPDF->show();
            cmdMail->show();
        }
        lbPag->setText(QString::number(m_vp.ShownPage()));
        lbPagNum->setText(QString::number(m_vp.PageCount()));
        m_vp.setZoomPercent(Val(cbZoom->currentText()));
        SetPrinter();
    });
}

void frmReport::Form_Resize()
{
    Riporta(u"Form_Resize", kForm, [&] {
        if (isMinimized())
            return;
        // A window made very small leaves the view empty rather than negative.
        const int w = width() + kCorniceX - Pixel(360);
        const int h = height() + kCorniceY - vistaVP->y() - Pixel(560);
        vistaVP->resize(qMax(0, w), qMax(0, h));
    });
}

void frmReport::SetPrinter()
{
    for (int i = 0; i < cbPrinters->count(); ++i)
        if (cbPrinters->itemText(i) == m_printerDeviceName)
            cbPrinters->setCurrentIndex(i);
    if (cbPrinters->count() == 0)
        cmdPrint->setEnabled(false);
}

void frmReport::ShowPage()
{
    m_vp.setShownPage(Val(lbPag->text()));
    m_vp.ViewPage();
}

void frmReport::cmdFirst_Click()
{
    Riporta(u"cmdFirst_Click", kForm, [&] {
        lbPag->setText(QStringLiteral("1"));
        ShowPage();
    });
}

void frmReport::cmdBack_Click()
{
    Riporta(u"cmdBack_Click", kForm, [&] {
        const double n = Val(lbPag->text());
        if (n > 1)
            lbPag->setText(Intero(n - 1));
        ShowPage();
    });
}

void frmReport::cmdFwd_Click()
{
    Riporta(u"cmdFwd_Click", kForm, [&] {
        const double n = Val(lbPag->text());
        if (Val(lbPagNum->text()) > n)
            lbPag->setText(Intero(n + 1));
        ShowPage();
    });
}

void frmReport::cmdLast_Click()
{
    Riporta(u"cmdLast_Click", kForm, [&] {
        lbPag->setText(lbPagNum->text());
        ShowPage();
    });
}

void frmReport::applicaZoom()
{
    m_vp.setZoomPercent(Val(cbZoom->currentText()));
}

void frmReport::cbZoom_Click()
{
    Riporta(u"cbZoom_Click", kForm, [&] { applicaZoom(); });
}

void frmReport::cbZoom_LostFocus()
{
    Riporta(u"cbZoom_LostFocus", kForm, [&] { applicaZoom(); });
}

bool frmReport::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (watched == cbZoom || watched == cbZoom->lineEdit())) {
        // The zoom list opening keeps the focus in the box.
        if (static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
            cbZoom_LostFocus();
    }
    return QDialog::eventFilter(watched, e);
}

void frmReport::cbPrinters_Click()
{
    Riporta(u"cbPrinters_Click", kForm, [&] {
        if (cbPrinters->currentIndex() >= 0)
            m_vp.SelectPrinter(cbPrinters->currentText());
    });
}

void frmReport::stampa()
{
    if (opSta1->isChecked())
        m_vp.PrintRange(1, qint32(Val(lbPagNum->text())));
    else
        m_vp.setPrintAction(1);
}

void frmReport::stampaPdf()
{
    m_vp.SelectPrinter(QLatin1String(kStampantePdf));
    const auto riprendi = [&] {
        if (cbPrinters->currentIndex() >= 0)
            m_vp.SelectPrinter(cbPrinters->currentText());
    };
    try {
        stampa();
    } catch (...) {
        // The printer the list shows stays the viewer's even after a failure.
        riprendi();
        throw;
    }
    riprendi();
}

void frmReport::cmdPrint_Click()
{
    Riporta(u"cmdPrint_Click", kForm, [&] { stampa(); });
}

void frmReport::cmdPDF_Click()
{
    Riporta(u"cmdPDF_Click", kForm, [&] { stampaPdf(); });
}

void frmReport::cmdMail_Click()
{
    Riporta(u"cmdMail_Click", kForm, [&] {
        // The attachment is written in a folder of this user's own, not in
        // the program folder, which other workstations may share and which
        // need not be writable; folder and file go once the mail is done.
        QTemporaryDir cartella(QDir(QDir::tempPath()).filePath(QStringLiteral("quindaro-XXXXXX")));
        if (!cartella.isValid())
            throw AppError(Errori::kPermessoNegato, cartella.errorString());
        const QString file = cartella.filePath(QStringLiteral("doc")
                                               + appClock().now().toString(QStringLiteral("yyyyMMddhhmmss"))
                                               + QStringLiteral(".pdf"));
        StartPDFPrint(file, false, true, true);
        try {
            stampaPdf();
        } catch (...) {
            RestorePrinter();
            throw;
        }
        RestorePrinter();

        frmMail mail(this);
        mail.setAllegato(QDir::toNativeSeparators(file));
        mail.exec();
        QFile::remove(file);
    });
}

void frmReport::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Form_Activate();
}

void frmReport::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmReport::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

ReportState &Reports()
{
    static ReportState s;
    return s;
}

frmReport &FinestraReport()
{
    ReportState &s = Reports();
    if (!s.Finestra)
        s.Finestra = new frmReport();
    return *s.Finestra;
}

} // namespace Quindaro
