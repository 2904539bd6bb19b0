// The users and rights window.
#include "shell/frmUtenti.h"
#include "controls/forms/Forms.h"

#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "data/AppContext.h"
#include "data/Riporta.h"
#include "data/modAdoCommon.h"
#include "data/modArticoli.h"
#include "data/modGlobal.h"
#include "data/modLingua.h"
#include "platform/MsgBox.h"
#include "shell/UniStrings.h"
#include "shell/modUtenti.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Edits the users in UTENTI and their rights in PERMESSI, one user at a time. The current row of
// the user list sets the mode: with a row selected that user is changed, with none a new one is
// entered. Selecting a row loads the boxes from the database; Save and Delete hand their work over
// at once through SalvaUtente and EliminaUtente. Filling the controls fires the same signals as
// typing, so loading runs under m_caricamento, which keeps the window from taking its own writes
// for the user's changes.
constexpr int kCaratteriUtente = 10;

const char *kEtichettaPermessi = "el.perm.";

// Keeps a flag set for as long as the window fills its own controls.
class Caricamento
{
public:
    // The value found is kept, so that guards can be nested: elimina holds one while nuovo opens
    // another, and the end of the inner one must put back true, not false.
    explicit Caricamento(bool &flag) : m_flag(flag), m_prima(flag) { m_flag = true; }
    ~Caricamento() { m_flag = m_prima; }

private:
    bool &m_flag;
    bool m_prima;
};

} // namespace

// These names are at once the row texts of lsPermessi, the keys that caricaPermessi compares with
// PE_NOME and the values salva collects. Translating the rows would therefore change what is
// saved.
QStringList frmUtenti::DirittiOfferti()
{
    return {QLatin1String(Permesso::kNuovoDocumento), QLatin1String(Permesso::kApriDocumento),
            QLatin1String(Permesso::kArticoli),       QLatin1String(Permesso::kClienti),
            QLatin1String(Permesso::kIncassi),        QLatin1String(Permesso::kStatistiche)};
}

frmUtenti::frmUtenti(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmUtenti"));
    setModal(true);
    setFont(Carattere());
    setFixedSize(540, 332);

    Label_Bexa0 = Etichetta(this, "Label_Bexa0", QRect(12, 10, 160, 17));
    lsUtenti = new QListWidget(this);
    lsUtenti->setObjectName(QStringLiteral("lsUtenti"));
    lsUtenti->setGeometry(12, 28, 160, 246);

    Label_Bexa1 = Etichetta(this, "Label_Bexa1", QRect(188, 10, 160, 17));
    txUser = Casella(this, "txUser", QRect(188, 28, 160, 22), kCaratteriUtente);
    Label_Bexa2 = Etichetta(this, "Label_Bexa2", QRect(188, 60, 160, 17));
    txPassword = Casella(this, "txPassword", QRect(188, 78, 160, 22), 0, true);
    LimitaCasellaPassword(txPassword);
    Label_Bexa3 = Etichetta(this, "Label_Bexa3", QRect(188, 110, 160, 17));
    txRipetiPassword = Casella(this, "txRipetiPassword", QRect(188, 128, 160, 22), 0, true);
    LimitaCasellaPassword(txRipetiPassword);
    ckIsAdmin = Spunta(this, "ckIsAdmin", QRect(188, 164, 160, 22));

    Label_Bexa4 = Etichetta(this, "Label_Bexa4", QRect(364, 10, 164, 17));
    lsPermessi = new QListWidget(this);
    lsPermessi->setObjectName(QStringLiteral("lsPermessi"));
    lsPermessi->setGeometry(364, 28, 164, 130);

    cmdNuovo = Pulsante(this, "cmdNuovo", QRect(12, 290, 120, 28));
    cmdConf = Pulsante(this, "cmdConf", QRect(142, 290, 120, 28));
    cmdElimina = Pulsante(this, "cmdElimina", QRect(272, 290, 120, 28));
    cmdFine = Pulsante(this, "cmdFine", QRect(408, 290, 120, 28));

    // Row -1 means that the selection was removed and there is nothing to load. Under
    // m_caricamento the code itself moves the row and sees to the boxes.
    connect(lsUtenti, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_caricamento)
            lsUtenti_Click();
    });
    connect(cmdNuovo, &vkMultiButton::Click, this, &frmUtenti::cmdNuovo_Click);
    connect(cmdConf, &vkMultiButton::Click, this, &frmUtenti::cmdConf_Click);
    connect(cmdElimina, &vkMultiButton::Click, this, &frmUtenti::cmdElimina_Click);
    connect(cmdFine, &vkMultiButton::Click, this, &frmUtenti::cmdFine_Click);
    connect(txUser, &QLineEdit::textChanged, this, &frmUtenti::Modificato);
    for (QLineEdit *box : {txPassword, txRipetiPassword}) {
        // The flag tells a password typed by the user from boxes emptied by the window; salva
        // relies on it to leave a stored password alone.
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_caricamento)
                m_passwordModificata = true;
            Modificato();
        });
    }
    // clicked comes only from the user, not from setChecked, whereas itemChanged below also fires
    // when code sets a check state and depends on the guard in Modificato.
    connect(ckIsAdmin, &QCheckBox::clicked, this, &frmUtenti::Modificato);
    connect(lsPermessi, &QListWidget::itemChanged, this, &frmUtenti::Modificato);
    connect(lsPermessi, &QListWidget::itemClicked, this, &frmUtenti::Modificato);

    // Centres the window over the parent's top-level window, which needs the fixed size set above.
    // With a parent of 1000 by 700 at (100, 100), the centre (599, 449) less (269, 165) gives
    // (330, 284).
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());

    Form_Load();
}

void frmUtenti::Form_Load()
{
    const Caricamento c(m_caricamento);
    lsPermessi->clear();
    for (const QString &right : DirittiOfferti()) {
        auto *item = new QListWidgetItem(right, lsPermessi);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state, so Unchecked is written
        // explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    SetLingua();

    Recordset rs;
    // If the query fails the list stays empty and the window still opens.
    if (ApriRecordset(m_ctx, rs, QStringLiteral("SELECT UT_UTENTE FROM UTENTI ORDER BY UT_UTENTE"))) {
        for (; !rs.Eof(); rs.MoveNext())
            lsUtenti->addItem(rs.Str(QStringLiteral("UT_UTENTE")));
    }
    // With no row selected the window starts out ready for a new user; Save waits for a first
    // change, and Delete has nobody to act on.
    lsUtenti->setCurrentRow(-1);
    cmdConf->setEnabled(false);
    cmdElimina->setEnabled(false);
}

void frmUtenti::SetLingua()
{
    Riporta(u"Form_Load", u"frmUtenti", [&] {
        SetCaptionW(this, Traduci(QStringLiteral("UTENTI")));
        SetCaptionW(ckIsAdmin, Traduci(QStringLiteral("ISADMIN")));
        Label_Bexa0->setText(Traduci(QStringLiteral("ELENCOUTENTI")));
        Label_Bexa1->setText(Traduci(QStringLiteral("UTENTE")));
        Label_Bexa2->setText(Traduci(QStringLiteral("PASSWORD")));
        Label_Bexa3->setText(Traduci(QStringLiteral("CONFERMAPASSWORD")));
        Label_Bexa4->setText(QLatin1String(kEtichettaPermessi));
        cmdNuovo->setCaption(Traduci(QStringLiteral("NUOVOUTENTE")));
        cmdConf->setCaption(Traduci(QStringLiteral("CONFERMAUTENTE")));
        cmdElimina->setCaption(Traduci(QStringLiteral("ELIMINAUTENTE")));
        cmdFine->setCaption(Traduci(QStringLiteral("ESCI")));
    });
}

void frmUtenti::Modificato()
{
    if (!m_caricamento)
        cmdConf->setEnabled(true);
}

void frmUtenti::pulisciPassword()
{
    txPassword->clear();
    txRipetiPassword->clear();
    // Must come after the two clear() calls, which can raise the flag through textChanged. The
    // callers also hold a Caricamento, or emptying the boxes would enable Save.
    m_passwordModificata = false;
}

// --- select ----------------------------------------------------------------------------

void frmUtenti::lsUtenti_Click()
{
    Riporta(u"lsUtenti_Click", u"frmUtenti", [&] {
        caricaUtente();
    });
}

void frmUtenti::caricaUtente()
{
    const Caricamento c(m_caricamento);
    // caricaPermessi only ever ticks rows, so the ticks of the user shown before have to go first.
    for (int i = 0; i < lsPermessi->count(); ++i)
        lsPermessi->item(i)->setCheckState(Qt::Unchecked);
    QListWidgetItem *item = lsUtenti->currentItem();
    if (!item)
        return;
    const QString name = TrimBlanks(item->text());

    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT * FROM UTENTI WHERE UT_UTENTE=?"), {name}))
        return;
    pulisciPassword();
    // The boxes stay empty: what is stored is no password to show.
    const QString invariata = Traduci(QStringLiteral("PASSWORDINVARIATA"));
    txPassword->setPlaceholderText(invariata);
    txRipetiPassword->setPlaceholderText(invariata);
    if (!rs.Eof()) {
        txUser->setText(rs.Str(QStringLiteral("UT_UTENTE")));
        ckIsAdmin->setChecked(rs.Long(QStringLiteral("UT_ADMIN")) != 0);
    } else {
        // Deleted at another workstation meanwhile: the name stays, and a
        // Save stores the user again.
        txUser->setText(name);
        ckIsAdmin->setChecked(false);
    }
    rs.close();
    // For the name UtenteAdmin recognises, the box is ticked whatever the table says and cannot be
    // changed. The other branch has to unlock it, because the user shown before may have been that
    // one.
    if (UtenteAdmin(txUser->text())) {
        ckIsAdmin->setChecked(true);
        ckIsAdmin->setEnabled(false);
    } else {
        ckIsAdmin->setEnabled(true);
    }
    caricaPermessi(txUser->text());
    // The name is the key under which salva and elimina find the user, so it is locked while a row
    // is selected; nuovo unlocks it.
    txUser->setEnabled(false);
    cmdElimina->setEnabled(!UtenteAdmin(txUser->text()));
    cmdConf->setEnabled(false);
}

void frmUtenti::caricaPermessi(const QString &user)
{
    Recordset rs;
    if (!ApriRecordset(m_ctx, rs, QStringLiteral("SELECT PE_NOME FROM PERMESSI WHERE PE_UTENTE=?"), {user}))
        return;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString right = TrimBlanks(rs.Str(QStringLiteral("PE_NOME")));
        for (int i = 0; i < lsPermessi->count(); ++i) {
            // Letter case is ignored. A stored right that matches no offered row is passed over
            // without a tick.
            if (lsPermessi->item(i)->text().compare(right, Qt::CaseInsensitive) == 0) {
                lsPermessi->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

// --- save ------------------------------------------------------------------------------

void frmUtenti::cmdConf_Click()
{
    Riporta(u"cmdConf_Click", u"frmUtenti", [&] {
        salva();
    });
}

void frmUtenti::salva()
{
    const QString name = TrimBlanks(txUser->text());
    if (name.isEmpty()) {
        MsgBoxW(Traduci(QStringLiteral("NOMEUTENTENECESSARIO")), MsgBoxStyle::kOk, QString(), QString(), this);
        txUser->setFocus();
        return;
    }
    // For a selected user whose boxes were left alone both texts are empty, so the comparison
    // passes and ScriviPassword stays false.
    const QString password = TrimBlanks(txPassword->text());
    if (password != TrimBlanks(txRipetiPassword->text())) {
        MsgBoxW(Traduci(QStringLiteral("PASSWORDDIVERSE")), MsgBoxStyle::kOk, QString(), QString(), this);
        {
            const Caricamento c(m_caricamento);
            // Clearing also takes back m_passwordModificata, so for a selected user a Save without
            // retyping leaves the stored password as it is. The guard keeps the cleared boxes from
            // counting as typing.
            pulisciPassword();
        }
        txPassword->setFocus();
        return;
    }
    // Read before saving, because adding a new user's row below changes the selection.
    const bool selezionato = lsUtenti->currentRow() >= 0;
    SchedaUtente scheda;
    scheda.Nome = name;
    scheda.Nuovo = !selezionato;
    // A new user gets what was typed, which may be nothing.
    scheda.ScriviPassword = !selezionato || m_passwordModificata;
    // For a selected user, typing "abc" and erasing it again leaves this empty with
    // m_passwordModificata true: an empty password is then written, not the old one kept.
    scheda.Password = password;
    scheda.Admin = ckIsAdmin->isChecked();
    for (int i = 0; i < lsPermessi->count(); ++i)
        if (lsPermessi->item(i)->checkState() == Qt::Checked)
            scheda.Permessi.append(TrimBlanks(lsPermessi->item(i)->text()));
    switch (SalvaUtente(m_ctx, scheda)) {
    case EsitoUtente::Salvato:
        break;
    case EsitoUtente::GiaEsistente:
        MsgBoxW(Traduci(QStringLiteral("UTENTEGIAESISTENTE")), MsgBoxStyle::kOk, QString(), QString(), this);
        txUser->setFocus();
        return;
    case EsitoUtente::Fallito:
        // The boxes and the Save button are left as they are, so the user can try again.
        return;
    }

    if (!selezionato) {
        lsUtenti->addItem(name);
        // Selecting the new row outside any guard runs caricaUtente, which reads the user back and
        // locks the name. With three users already listed the new one gets row 3, at the end; the
        // order by name returns when the window is next opened.
        lsUtenti->setCurrentRow(lsUtenti->count() - 1);
    } else {
        // The row does not change here, so nothing is reloaded and the boxes are emptied by hand.
        // Otherwise the next Save would write the same password again.
        const Caricamento c(m_caricamento);
        pulisciPassword();
    }
    cmdConf->setEnabled(false);
    cmdElimina->setEnabled(true);
}

// --- delete ----------------------------------------------------------------------------

void frmUtenti::cmdElimina_Click()
{
    Riporta(u"cmdElimina_Click", u"frmUtenti", [&] {
        elimina();
    });
}

void frmUtenti::elimina()
{
    const int row = lsUtenti->currentRow();
    if (row < 0)
        return;
    // Checked again here because salva enables Delete after a save, whoever is shown.
    if (UtenteAdmin(txUser->text())) {
        QApplication::beep();
        return;
    }
    if (MsgBoxW(Traduci(QStringLiteral("CONFERMIELIMINAZIONE")), MsgBoxStyle::kConfirm, QString(), QString(), this)
        != MsgBoxAnswer::kYes)
        return;
    if (!EliminaUtente(m_ctx, TrimBlanks(txUser->text())))
        return;
    {
        const Caricamento c(m_caricamento);
        // takeItem hands the item over to the caller, who has to delete it. Qt moves the current
        // row meanwhile, and the guard keeps that from loading a user.
        delete lsUtenti->takeItem(row);
        // Without this the list might already stand on the row chosen below; setCurrentRow would
        // then signal no change and the deleted user's data would stay in the boxes.
        lsUtenti->setCurrentRow(-1);
    }
    if (lsUtenti->count() == 0) {
        // Nobody left to show: the window is as after New.
        const Caricamento c(m_caricamento);
        nuovo();
        return;
    }
    // Selects the user who moved up into the gap, or the last one. Deleting row 2 of three leaves
    // two, and qMin(2, 1) gives row 1; the change of row loads that user.
    lsUtenti->setCurrentRow(qMin(row, lsUtenti->count() - 1));
}

// --- new and exit ------------------------------------------------------------------------

void frmUtenti::cmdNuovo_Click()
{
    Riporta(u"cmdNuovo_Click", u"frmUtenti", [&] {
        // An enabled Save button is the window's only mark of unsaved changes, so it decides
        // whether to ask. Any answer but yes keeps the entries.
        if (cmdConf->isEnabled()
            && MsgBoxW(Traduci(QStringLiteral("DATIMODIFICATIINUSCITA")), MsgBoxStyle::kConfirm, ProgramTitle(),
                       QString(), this)
                   != MsgBoxAnswer::kYes)
            return;
        nuovo();
    });
}

void frmUtenti::nuovo()
{
    {
        const Caricamento c(m_caricamento);
        lsUtenti->setCurrentRow(-1);
        lsUtenti->clearSelection();
        txUser->clear();
        txUser->setEnabled(true);
        pulisciPassword();
        txPassword->setPlaceholderText(QString());
        txRipetiPassword->setPlaceholderText(QString());
        ckIsAdmin->setChecked(false);
        ckIsAdmin->setEnabled(true);
        for (int i = 0; i < lsPermessi->count(); ++i)
            lsPermessi->item(i)->setCheckState(Qt::Unchecked);
    }
    // Set once the fields are empty: Save comes back with the first change, through Modificato.
    cmdConf->setEnabled(false);
    cmdElimina->setEnabled(false);
    txUser->setFocus();
}

void frmUtenti::cmdFine_Click()
{
    // Changes not yet confirmed are dropped, while earlier saves and deletions stand. The title
    // bar's close button and Escape also end in reject().
    reject();
}
