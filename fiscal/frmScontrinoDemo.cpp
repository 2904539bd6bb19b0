// The simulated receipt window: a fixed-size window over one read-only strip
// of paper in a monospaced font, on which receipts appear line by line.
#include "fiscal/frmScontrinoDemo.h"

#include "controls/forms/Forms.h"
#include "fiscal/CartaScontrino.h"
#include "fiscal/modFiskora.h"
#include "platform/UserSettings.h"

#include <QLabel>
#include <QPainter>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr int kLarghezza = Pixel(5535), kAltezza = Pixel(8895);
constexpr int kLarghezzaLogo = 90, kAltezzaLogo = 83;
constexpr int kCorpoTesto = 12, kCorpoIntestazione = 9;
constexpr int kRigheIntestazione = 6;
constexpr int kLunghezzaRigaIntestazione = 30;

QStringList famiglieMonospazio()
{
    // The receipt font; where it is not installed the metric twins stand in.
    return {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"),
            QStringLiteral("monospace")};
}

// Made once per size and weight: every printed line takes one.
const QFont *formatoCarattere(int punti, bool grassetto)
{
    static std::map<std::pair<int, bool>, QFont> fatti;
    const auto chiave = std::make_pair(punti, grassetto);
    auto f = fatti.find(chiave);
    if (f == fatti.end()) {
        QFont nuovo(famiglieMonospazio().constFirst(), punti, grassetto ? QFont::Bold : QFont::Normal);
        nuovo.setFamilies(famiglieMonospazio());
        nuovo.setFixedPitch(true);
        nuovo.setStyleHint(QFont::TypeWriter);
        f = fatti.emplace(chiave, nuovo).first;
    }
    return &f->second;
}

QIcon iconaFinestra()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A paper roll with its printed lines.
    p.setPen(QPen(QColor(70, 70, 70), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7.5, 3.5, 17, 25));
    p.setPen(QPen(QColor(40, 90, 160), 2));
    for (int y = 9; y <= 23; y += 4)
        p.drawLine(11, y, y == 23 ? 17 : 21, y);
    return QIcon(pm);
}

} // namespace

frmScontrinoDemo::frmScontrinoDemo()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)
{
    setObjectName(QStringLiteral("frmScontrinoDemo"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The paper roll must not keep the program running once the main window is gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kLarghezza, kAltezza);
    setWindowIcon(iconaFinestra());

    picLogo = new QLabel(this);
    picLogo->setObjectName(QStringLiteral("picLogo"));
    picLogo->setPixmap(QPixmap::fromImage(LogoPredefinito()));
    picLogo->adjustSize();
    picLogo->setVisible(false);

    RT = new CartaScontrino(this);
    RT->setObjectName(QStringLiteral("RT"));
    RT->setGeometry(0, 0, kLarghezza, kAltezza);
    QFont f(QStringLiteral("Courier New"), kCorpoTesto);
    f.setFamilies(famiglieMonospazio());
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    RT->setFont(f);

    SetLingua();
}

void frmScontrinoDemo::SetLingua()
{
    setWindowTitle(QStringLiteral("Visualizzazione scontrino"));
}

void frmScontrinoDemo::MostraLogo()
{
    picLogo->setVisible(true);
}

QSize frmScontrinoDemo::CaricaLogo(const QPixmap &logo)
{
    picLogo->setPixmap(logo);
    picLogo->adjustSize();
    return picLogo->size();
}

QImage frmScontrinoDemo::LogoPredefinito()
{
    QImage img(kLarghezzaLogo, kAltezzaLogo, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A cash register seen from the front: display, keys, paper out of the top.
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(30, 4, 30, 22));
    p.setPen(QPen(QColor(150, 150, 150), 1.5));
    for (int y = 10; y <= 20; y += 5)
        p.drawLine(35, y, 55, y);
    p.setPen(QPen(QColor(40, 70, 120), 2));
    p.setBrush(QColor(60, 110, 180));
    p.drawRoundedRect(QRectF(10, 26, 70, 38), 5, 5);
    p.setBrush(QColor(200, 235, 200));
    p.drawRect(QRectF(16, 31, 34, 10));
    p.setBrush(Qt::white);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(16 + c * 9, 46 + r * 8, 6, 5));
    p.setBrush(QColor(230, 120, 40));
    p.drawRect(QRectF(56, 31, 18, 23));
    p.setPen(QColor(40, 70, 120));
    QFont f(QStringLiteral("DejaVu Sans"), 9, QFont::Bold);
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRectF(0, 66, kLarghezzaLogo, 16), Qt::AlignCenter, QStringLiteral("DEMO"));
    return img;
}

QString frmScontrinoDemo::TitoloDocumento(long TipoDoc, bool modoRT)
{
    switch (TipoDoc) {
    case Vendita:
        return modoRT ? QStringLiteral(" FAC-SIMILE DOC. DI VENDITA") : QStringLiteral("    FAC-SIMILE SCONTRINO");
    case Reso:
        return QStringLiteral("        FAC-SIMILE RESO");
    case Annullamento:
        return QStringLiteral("     FAC-SIMILE ANNULLAMENTO");
    default:
        return QString();
    }
}

QString &frmScontrinoDemo::coda()
{
    if (m_inAttesa.empty() || m_inAttesa.back().formato != m_formato)
        m_inAttesa.push_back({QString(), m_formato});
    if (!m_scaricoPrenotato) {
        m_scaricoPrenotato = true;
        QMetaObject::invokeMethod(this, &frmScontrinoDemo::Scarica, Qt::QueuedConnection);
    }
    return m_inAttesa.back().testo;
}

void frmScontrinoDemo::accoda(QString &coda, const QString &testo)
{
    // "\r\n" is one line break on paper.
    if (!testo.contains(QLatin1Char('\r'))) {
        coda += testo;
        return;
    }
    QString t = testo;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    coda += t;
}

void frmScontrinoDemo::inserisci(const QString &testo)
{
    accoda(coda(), testo);
}

void frmScontrinoDemo::StampaRiga(const QString &Testo, bool Grassetto)
{
    m_formato = formatoCarattere(kCorpoTesto, Grassetto);
    QString &c = coda();
    c += QLatin1Char(' ');
    accoda(c, Testo);
    c += QLatin1Char('\n');
}

void frmScontrinoDemo::Scarica()
{
    m_scaricoPrenotato = false;
    if (m_inAttesa.empty())
        return;
    // Lines always go to the end of the roll, whatever the user has
    // scrolled to or selected, and the end is what the window shows then.
    for (const Tratto &t : m_inAttesa)
        RT->Aggiungi(t.testo, *t.formato);
    m_inAttesa.clear();
    RT->MostraFine();
}

void frmScontrinoDemo::StampaIntestazione(long TipoDoc, bool ModoRT)
{
    // A new document starts on an empty box: what was still waiting goes too.
    m_inAttesa.clear();
    RT->Svuota();
    m_formato = formatoCarattere(kCorpoTesto, false);
    inserisci(QStringLiteral(" "));

    // Every later step is skipped when it fails: the document must still start.
    // No painting now: the lines reach the paper at the next turn of the
    // event loop, and the window is painted then with them, once.
    try {
        show();
        raise();
        activateWindow();
        RT->setFocus();
    } catch (...) {
    }
    try {
        inserisci(QString(12, QLatin1Char(' ')));
        const QPixmap logo = picLogo->pixmap();
        if (!logo.isNull()) {
            Scarica();
            RT->AggiungiImmagine(logo.toImage());
            RT->MostraFine();
        }
    } catch (...) {
    }
    try {
        const SettingsSection intestazione(QStringLiteral("QUINDARO"), QStringLiteral("Intestazione"));
        for (int i = 1; i <= kRigheIntestazione; ++i) {
            const QString chiave = QStringLiteral("Riga%1").arg(i);
            QString def;
            if (i == 1)
                def = QStringLiteral("Zelto SRL");
            else if (i == 2)
                def = QStringLiteral("Demo Fiskora2");
            const QString riga = intestazione.value(chiave, def).left(kLunghezzaRigaIntestazione);
            m_formato = formatoCarattere(kCorpoIntestazione, false);
            if (riga.isEmpty())
                continue;
            // Centred on a 50-column header: halves go to the even blank count.
            const int blanks = int(std::nearbyint(25.0 - riga.length() / 2.0));
            QString testo;
            if (i == 1)
                testo += QLatin1String("\r\n");
            testo += QString(blanks, QLatin1Char(' ')) + riga + QLatin1String("\r\n");
            if (i == kRigheIntestazione)
                testo += QLatin1String("\r\n");
            inserisci(testo);
        }
    } catch (...) {
    }
    try {
        m_formato = formatoCarattere(kCorpoTesto, false);
        const QString titolo = TitoloDocumento(TipoDoc, ModoRT);
        if (!titolo.isEmpty())
            inserisci(QLatin1String("\r\n") + titolo + QLatin1String("\r\n\r\n"));
    } catch (...) {
    }
    Scarica();
}

QString frmScontrinoDemo::Testo() const
{
    const_cast<frmScontrinoDemo *>(this)->Scarica();
    return RT->Testo();
}
