// The fiscal-printer set-up window and the start-up retry of the configured
// serial port.
#include "fiscal/frmConfiguraRDC.h"

#include "controls/forms/Forms.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "fiscal/Fiskora.h"
#include "fiscal/modFiskora.h"
#include "platform/Comm.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace {

frmConfiguraRDC::ElencoPorte s_elencoPorte;

// The models in the order the list offers them; the texts are the model
// table's. Models 4 and 18 are known to the facade but not offered.
const long kOrdineModelli[] = {0, 999, 5, 1, 10, 17, 9, 15, 16, 2, 11, 21, 24, 7,
                               8, 3, 12, 14, 13, 22, 34, 41, 19, 40, 27, 23, 25, 26};

constexpr int kColoreSfondo = 0xE0E0E0;
constexpr int kPortaTcpMassima = 65535;

bool modelloDiRete(long m) { return m == 27 || m == 41; }

QStringList porteDiSistema()
{
    QStringList out;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        out << info.systemLocation();
    return out;
}

// The devices the user bound to a port number on purpose (an adapter or a
// virtual port the system's list does not show), while they are there.
QStringList porteAssociate()
{
    QStringList out;
    for (int n = 1; n <= Comm::kMaxPort; ++n) {
        const QString percorso = Comm::DevicePath(n);
        if (percorso != QStringLiteral("/dev/ttyS%1").arg(n - 1) && QFileInfo::exists(percorso))
            out << percorso;
    }
    return out;
}

// The window's Unicode labels, loaded with their design values (the text
// comes from SetLingua).
Label_Bexa *etichetta(QWidget *parent, const char *nome, const QRect &geo)
{
    return Etichetta(parent, nome, geo, PropertyBag{{QStringLiteral("Text"), QString()}});
}

// The XP-look buttons in the window's own font (the system's), bold where asked.
vkMultiButton *pulsante(QWidget *parent, const char *nome, const QRect &geo, bool grassetto,
                        const QString &testo = QString())
{
    QFont f = parent->font();
    f.setBold(grassetto);
    return Pulsante(parent, nome, geo, testo, AspettoPulsante::WindowsXP, f);
}

void sfondoGrigio(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(QRgb(kColoreSfondo)));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

void frmConfiguraRDC::SetElencoPorte(ElencoPorte fonte)
{
    s_elencoPorte = std::move(fonte);
}

frmConfiguraRDC::frmConfiguraRDC(AppContext &ctx, TitolareFacciata &titolare, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(ctx), m_titolare(titolare)
{
    setObjectName(QStringLiteral("frmConfiguraRDC"));
    setModal(true);
    setWindowTitle(QStringLiteral("Quindaro"));
    setFixedSize(Twips(0, 0, 4515, 2445).size());

    Frame1 = Cornice(this, "Frame1", Twips(60, 60, 4395, 1815));
    sfondoGrigio(Frame1);

    UniLabel0 = etichetta(Frame1, "UniLabel0", Twips(120, 360, 3000, 285));
    lstModelli = Lista(Frame1, "lstModelli", Twips(120, 660, 4155, 315), false);
    UniLabel2 = etichetta(Frame1, "UniLabel2", Twips(120, 1110, 2520, 285));
    lstCom = Lista(Frame1, "lstCom", Twips(2700, 1080, 1575, 315), false);

    picIP = new QWidget(Frame1);
    picIP->setObjectName(QStringLiteral("picIP"));
    picIP->setGeometry(Twips(120, 1020, 4155, 375));
    sfondoGrigio(picIP);
    Label0 = new QLabel(QStringLiteral("IP:"), picIP);
    Label0->setObjectName(QStringLiteral("Label0"));
    Label0->setGeometry(Twips(60, 60, 315, 285));
    // Wide enough for a whole dotted address and a five-digit port.
    txIP = Casella(picIP, "txIP", Twips(360, 60, 1620, 285));
    txIP->setText(QStringLiteral("0.0.0.0"));
    Label1 = new QLabel(QStringLiteral("porta:"), picIP);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Twips(2070, 60, 525, 285));
    txPorta = Casella(picIP, "txPorta", Twips(2595, 60, 780, 285));
    txPorta->setText(QStringLiteral("9100"));
    picIP->setVisible(false);

    cmdCtest = pulsante(Frame1, "cmdCtest", Twips(150, 1440, 1155, 315), true, QStringLiteral("test"));
    cmdAperturaCassetto = pulsante(Frame1, "cmdAperturaCassetto", Twips(1440, 1440, 2775, 315), true,
                                   QStringLiteral("apertura cassetto"));

    // The check box stands over the frame's top edge, as the frame's caption,
    // and stays usable while the frame is disabled.
    Picture = new QWidget(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setGeometry(Twips(180, 60, 2715, 315));
    sfondoGrigio(Picture);
    ckConnesso = Spunta(Picture, "ckConnesso", Twips(60, 30, 240, 255));
    UniLabel1 = etichetta(Picture, "UniLabel1", Twips(300, 0, 2400, 285));

    cmdAnnulla = pulsante(this, "cmdAnnulla", Twips(60, 1920, 2175, 495), false);
    cmdConferma = pulsante(this, "cmdConferma", Twips(2280, 1920, 2175, 495), false);
    cmdConferma->setEnabled(false);
    abilitaFrame(false);

    connect(ckConnesso, &QCheckBox::clicked, this, &frmConfiguraRDC::ckConnesso_Click);
    connect(lstModelli, qOverload<int>(&QComboBox::activated), this, &frmConfiguraRDC::lstModelli_Click);
    connect(lstCom, qOverload<int>(&QComboBox::activated), this, &frmConfiguraRDC::lstCom_Click);
    connect(cmdCtest, &vkMultiButton::Click, this, &frmConfiguraRDC::cmdCtest_Click);
    connect(cmdAperturaCassetto, &vkMultiButton::Click, this, &frmConfiguraRDC::cmdAperturaCassetto_Click);
    connect(cmdConferma, &vkMultiButton::Click, this, &frmConfiguraRDC::cmdConferma_Click);
    connect(cmdAnnulla, &vkMultiButton::Click, this, &frmConfiguraRDC::cmdAnnulla_Click);

    Form_Load();
}

void frmConfiguraRDC::SetLingua()
{
    UniLabel1->setText(Traduci(QStringLiteral("REGISTRATORECONNESSO")));
    UniLabel0->setText(Traduci(QStringLiteral("MODELLOREGISTRATORE")));
    UniLabel2->setText(Traduci(QStringLiteral("PORTACOLLEGAMENTO")));
    cmdAnnulla->setCaption(Traduci(QStringLiteral("ANNULLA")));
    cmdConferma->setCaption(Traduci(QStringLiteral("CONFERMA")));
}

void frmConfiguraRDC::Form_Load()
{
    Riporta(u"Form_Load", u"frmConfiguraRDC", [&] { SetLingua(); });
    const EcrState &ecr = StatoFiscale(m_ctx);

    // The ports come from the system's list: nothing is opened to find them,
    // so neither the printer's port nor another program's is disturbed.
    lstCom->clear();
    std::set<int> numeri;
    for (const QString &percorso : (s_elencoPorte ? s_elencoPorte() : porteDiSistema()) + porteAssociate()) {
        const int n = Comm::PortNumberFor(percorso);
        if (n >= 1 && n <= Comm::kMaxPort)
            numeri.insert(n);
    }
    int daSelezionare = -1;
    for (int n : numeri) {
        lstCom->addItem(QStringLiteral("COM%1").arg(n), n);
        if (n == ecr.EcrPortaCom)
            daSelezionare = lstCom->count() - 1;
    }
    lstCom->setCurrentIndex(daSelezionare);
    if (daSelezionare >= 0)
        lstCom_Click();

    txIP->setText(ecr.EcrIP);
    txPorta->setText(QString::number(ecr.EcrPorta));

    lstModelli->clear();
    int modello = -1;
    for (long m : kOrdineModelli) {
        const ModelloEcr *voce = TrovaModelloEcr(m);
        lstModelli->addItem(voce && voce->testoLista ? QString::fromUtf8(voce->testoLista) : QString::number(m),
                            qlonglong(m));
        if (modello < 0 && m == ecr.EcrModello)
            modello = lstModelli->count() - 1;
    }
    lstModelli->setCurrentIndex(modello);
    if (modello >= 0)
        lstModelli_Click();

    if (ecr.EcrConnesso) {
        ckConnesso->setChecked(true);
        ckConnesso_Click();
    }
    cmdConferma->setEnabled(false);
}

void frmConfiguraRDC::abilitaFrame(bool abilitato)
{
    // The controls inside, the two test buttons included, follow the frame.
    Frame1->setEnabled(abilitato);
}

long frmConfiguraRDC::modelloScelto() const
{
    return lstModelli->currentIndex() < 0 ? -1 : long(lstModelli->currentData().toLongLong());
}

int frmConfiguraRDC::portaScelta() const
{
    return lstCom->currentIndex() < 0 ? 0 : lstCom->currentData().toInt();
}

void frmConfiguraRDC::ckConnesso_Click()
{
    if (ckConnesso->isChecked() && !m_ctx.Azienda.PrezziIvati) {
        MsgBoxW(Traduci(QStringLiteral("IVAESCLUSANONSTAMPASCONTRINI")), MsgBoxStyle::kOk,
                ProgramTitle());
        ckConnesso->setChecked(false);
    }
    abilitaFrame(ckConnesso->isChecked());
    cmdConferma->setEnabled(true);
}

void frmConfiguraRDC::lstModelli_Click()
{
    picIP->setVisible(modelloDiRete(modelloScelto()));
    cmdConferma->setEnabled(true);
}

void frmConfiguraRDC::lstCom_Click()
{
    cmdConferma->setEnabled(true);
}

bool frmConfiguraRDC::inizioComando(bool conferma)
{
    EcrState &ecr = StatoFiscale(m_ctx);
    ecr.EcrConnesso = ckConnesso->isChecked();
    const long modello = modelloScelto();
    const bool completa = modello >= 0 && (portaScelta() != 0 || !ModelloUsaPortaSeriale(modello));
    // Saying that no printer is connected needs no model or port: otherwise
    // a shop whose printer port has gone could never leave this window.
    if (!completa && !(conferma && !ecr.EcrConnesso)) {
        if (conferma)
            MsgBoxW(QStringLiteral("Tutti i campi sono obbligatori"), MsgBoxStyle::kOk);
        return false;
    }
    ecr.EcrPortaCom = portaScelta();
    ecr.EcrImpostato = true;
    if (modello >= 0)
        ecr.EcrModello = int(modello);
    ecr.EcrUltimaChiusura.clear();
    ecr.EcrLog = true;
    return true;
}

void frmConfiguraRDC::impostaFacciata(Fiskora &f)
{
    const EcrState &ecr = StatoFiscale(m_ctx);
    f.fNoTest = ecr.EcrNoTest;
    f.setComPort(ecr.EcrPortaCom);
    f.setModelloRegistratore(ecr.EcrModello);
}

// While the printer is being talked to, its waits let the window's clicks
// and keys run: the commands stay greyed and refused until it is over.
class frmConfiguraRDC::Occupata
{
public:
    explicit Occupata(frmConfiguraRDC &w)
        : m_w(w), m_comandi{w.Frame1, w.Picture, w.cmdConferma, w.cmdAnnulla}
    {
        m_w.m_occupato = true;
        for (size_t i = 0; i < m_comandi.size(); ++i) {
            m_abilitati[i] = m_comandi[i]->isEnabled();
            m_comandi[i]->setEnabled(false);
        }
    }
    ~Occupata()
    {
        for (size_t i = 0; i < m_comandi.size(); ++i)
            m_comandi[i]->setEnabled(m_abilitati[i]);
        m_w.m_occupato = false;
    }
    Occupata(const Occupata &) = delete;
    Occupata &operator=(const Occupata &) = delete;

private:
    frmConfiguraRDC &m_w;
    const std::array<QWidget *, 4> m_comandi;
    std::array<bool, 4> m_abilitati{};
};

Fiskora &frmConfiguraRDC::nuovaFacciata()
{
    auto nuova = std::make_unique<Fiskora>(m_ctx);
    Fiskora &f = *nuova;
    m_titolare.SostituisciFacciata(std::move(nuova));
    return f;
}

void frmConfiguraRDC::prova(bool cassetto, QStringView procedura)
{
    if (m_occupato)
        return;
    Riporta(procedura, u"frmConfiguraRDC", [&] {
        if (!inizioComando(false))
            return;
        long esito = 0;
        {
            const Occupata occupata(*this);
            Fiskora &f = nuovaFacciata();
            impostaFacciata(f);
            esito = cassetto ? f.InviaAperturaCassetto() : f.VerificaRegistratoreConnesso();
        }
        if (esito == StatoEcr::Fatto)
            MsgBoxW(cassetto ? QStringLiteral("invio riuscito") : QStringLiteral("verifica connessione ok"), MsgBoxStyle::kOk);
        else
            MsgBoxW(QStringLiteral("errore di connessione"), MsgBoxStyle::kOk);
    });
}

void frmConfiguraRDC::cmdCtest_Click()
{
    prova(false, u"cmdCtest_Click");
}

void frmConfiguraRDC::cmdAperturaCassetto_Click()
{
    prova(true, u"cmdAperturaCassetto_Click");
}

void frmConfiguraRDC::cmdConferma_Click()
{
    if (m_occupato)
        return;
    Riporta(u"cmdConferma_Click", u"frmConfiguraRDC", [&] {
        if (!inizioComando(true))
            return;
        EcrState &ecr = StatoFiscale(m_ctx);
        // The TCP port is 0..65535; anything else is refused before a
        // setting changes, rather than stored as another port.
        const double porta = std::nearbyint(ValEcr(txPorta->text()));
        if (porta < 0 || porta > kPortaTcpMassima) {
            MsgBoxW(QStringLiteral("Porta non valida: inserire un numero da 0 a 65535"), MsgBoxStyle::kOk);
            txPorta->setFocus();
            return;
        }
        ecr.EcrIP = TrimBlanks(txIP->text());
        ecr.EcrPorta = int(porta);

        {
            const Occupata occupata(*this);
            Fiskora *f = m_ctx.reg;
            if (!f)
                f = &nuovaFacciata();
            impostaFacciata(*f);
        }
        if (SaveEcrSettings(ecr)) {
            m_tag = QStringLiteral("OK");
            accept();
        }
    });
}

void frmConfiguraRDC::cmdAnnulla_Click()
{
    m_tag.clear();
    QDialog::reject();
}

void frmConfiguraRDC::reject()
{
    // Esc is Cancel: the window has no close box. Not while the printer is
    // being talked to.
    if (m_occupato)
        return;
    cmdAnnulla_Click();
}

bool frmConfiguraRDC::ApriPortaAllAvvio(AppContext &ctx, TitolareFacciata &titolare, Comm &porta, QWidget *parent)
{
    EcrState &ecr = StatoFiscale(ctx);
    auto apri = [&]() {
        try {
            if (porta.PortOpen())
                porta.setPortOpen(false);
            porta.setCommPort(ecr.EcrPortaCom);
            porta.setPortOpen(true);
            return true;
        } catch (const CommError &) {
            return false;
        }
    };
    auto daAprire = [&]() {
        return ecr.EcrConnesso && ecr.EcrPortaCom != 0 && ModelloUsaPortaSeriale(ecr.EcrModello);
    };
    while (daAprire()) {
        if (apri())
            return true;
        frmConfiguraRDC dlg(ctx, titolare, parent);
        dlg.exec();
        if (dlg.tag().isEmpty()) {
            // The user gave up on the printer: go on without it.
            ecr.EcrConnesso = false;
            return false;
        }
    }
    return porta.PortOpen();
}
