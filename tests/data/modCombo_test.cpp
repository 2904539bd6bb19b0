// Combo fillers and type-ahead lists, checked on a real shop database.
#include "data/modCombo.h"

#include "ListsSchema.h"
#include "support/Tastiera.h"
#include "support/TestEnv.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well as the entries.
QStringList voci(const QComboBox &box)
{
    QStringList l;
    for (int i = 0; i < box.count(); ++i)
        l << box.itemText(i);
    return l;
}

// An entry without data gives 0, because an invalid QVariant converts to the default value.
QList<qint32> ids(const QComboBox &box)
{
    QList<qint32> l;
    for (int i = 0; i < box.count(); ++i)
        l << box.itemData(i).value<qint32>();
    return l;
}

// An editable QComboBox brings its own completer, which would finish the typed text and interfere
// with the lists under test. It belongs to the line edit, so there is none to remove from a box
// that is not editable.
std::unique_ptr<QComboBox> casella(bool editable = true)
{
    auto box = std::make_unique<QComboBox>();
    box->setEditable(editable);
    if (editable)
        box->setCompleter(nullptr);
    return box;
}

// The view is the drop-down part of the box; it is visible only while the list is open.
bool listaAperta(QComboBox &box) { return box.view()->isVisible(); }

// Rows are inserted through db while the fillers read through ctx, so they reach the database by
// different connections.
class ComboTest : public ::testing::Test
{
protected:
    ListsSchema::Contesto c;
    ShopDb &db = c.db;
    AppContext &ctx = c.ctx;

    // An argument left out is an invalid QVariant and is stored as Null, so a test fills only the
    // columns it is about.
    void documento(const QVariant &pagamento, const QVariant &trasporto = QVariant(),
                   const QVariant &aspetto = QVariant())
    {
        db.exec(QStringLiteral("INSERT INTO TESDOC (TD_PAGAMENTO, TD_TRASPORTO, TD_ASPETTO) VALUES (?,?,?)"),
                {pagamento, trasporto, aspetto});
    }

    // Returns the id of the new contact, taken as the highest in the table. That holds as long as
    // ids grow and nobody else inserts in between. A contact may be customer, supplier, both or
    // neither.
    qint32 anagrafica(const QVariant &ragsoc, const QVariant &ragsoc2, bool cliente, bool fornitore)
    {
        db.exec(QStringLiteral("INSERT INTO CLIENTI (CLI_RAGSOC, CLI_RAGSOC2, CLI_ISCLI, CLI_ISFOR) VALUES (?,?,?,?)"),
                {ragsoc, ragsoc2, cliente ? -1 : 0, fornitore ? -1 : 0});
        return qint32(db.scalar(QStringLiteral("SELECT max(CLI_ID) FROM CLIENTI")).toInt());
    }
};

} // namespace

TEST_F(ComboTest, PaymentsAddTheDefaultOnlyWhenMissing)
{
    // Blank and Null payments below must give no entry, so only three of the five documents count.
    documento(QStringLiteral("  BONIFICO 30GG "));
    documento(QStringLiteral("Contanti"));
    documento(QStringLiteral("contanti "));     // a separate row, equal once trimmed
    documento(QStringLiteral("   "));
    documento(QVariant());

    struct Caso { QString predefinito; QStringList attese; };
    // The default is compared with the entries trimmed and without letter case, but shown in the
    // box exactly as configured. "Assegno" is missing and goes to the end, after the sorted ones.
    // An empty default matches no entry either, so it adds an empty one.
    const Caso casi[] = {
        // Present, differing only in case and trailing blanks: nothing added.
        {QStringLiteral("CONTANTI  "), {"BONIFICO 30GG", "Contanti", "contanti"}},
        {QStringLiteral("Assegno"), {"BONIFICO 30GG", "Contanti", "contanti", "Assegno"}},
        {QString(), {"BONIFICO 30GG", "Contanti", "contanti", ""}},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.predefinito.toStdString());
        ctx.Proposte.DefaultPagamento = k.predefinito;
        auto box = casella();
        // An entry from before the fill, which must be gone afterwards.
        box->addItem(QStringLiteral("vecchia voce"));
        FillPagamenti(ctx, box.get());
        EXPECT_EQ(voci(*box), k.attese);
        EXPECT_EQ(box->currentText(), k.predefinito);
        // Setting a text can leave it selected, and then the first key typed would replace it.
        EXPECT_FALSE(box->lineEdit()->hasSelectedText());
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(ComboTest, TransportAndAppearanceDefaults)
{
    documento(QVariant(), QStringLiteral("Vettore"), QStringLiteral("Scatola"));
    ctx.Proposte.DefaultTrasporto = QStringLiteral("Mittente");
    ctx.Proposte.DefaultAspetto = QStringLiteral("Pacco");

    auto trasporti = casella();
    FillTrasporti(ctx, trasporti.get());
    // Here the default is added after the entries in use, as for payments, although it would sort
    // before "Vettore".
    EXPECT_EQ(voci(*trasporti), (QStringList{"Vettore", "Mittente"}));
    EXPECT_EQ(trasporti->currentText(), QStringLiteral("Mittente"));

    // The appearance shows its default without adding it to the list.
    auto aspetti = casella();
    FillAspetto(ctx, aspetti.get());
    EXPECT_EQ(voci(*aspetti), QStringList{"Scatola"});
    EXPECT_EQ(aspetti->currentText(), QStringLiteral("Pacco"));
}

TEST_F(ComboTest, EmptyTablesLeaveOnlyTheDefaults)
{
    // With no documents at all, the list of payments is the default alone.
    ctx.Proposte.DefaultPagamento = QStringLiteral("Contanti");
    auto pagamenti = casella();
    pagamenti->addItem(QStringLiteral("vecchia"));
    FillPagamenti(ctx, pagamenti.get());
    EXPECT_EQ(voci(*pagamenti), QStringList{"Contanti"});

    auto udm = casella();
    udm->addItem(QStringLiteral("vecchia"));
    // Both the old entry and the old text must go when a query succeeds and returns no rows. A
    // query that fails is different and leaves the box alone.
    udm->setEditText(QStringLiteral("testo"));
    FillUDM(ctx, udm.get());
    EXPECT_EQ(udm->count(), 0);
    EXPECT_EQ(udm->currentText(), QString());

    auto cat = casella(false);
    cat->addItem(QStringLiteral("vecchia"));
    FillCat1(ctx, cat.get());
    EXPECT_EQ(cat->count(), 0);
}

TEST_F(ComboTest, QueryThatFailsLeavesTheBoxAsItWas)
{
    // The box may be emptied only once the query has succeeded, otherwise a failure would cost the
    // user the list and the text.
    db.exec(QStringLiteral("DROP TABLE CATMER2"));
    auto box = casella();
    box->addItem(QStringLiteral("resta"));
    box->setEditText(QStringLiteral("testo"));
    FillCat2(ctx, box.get());
    EXPECT_EQ(voci(*box), QStringList{"resta"});
    EXPECT_EQ(box->currentText(), QStringLiteral("testo"));
    // The database layer told the user; the filler adds no message of its own.
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    // The table name shows that the message is about this query.
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("CATMER2")))
        << MsgBoxRecorder::instance().last().text.toStdString();
}

TEST_F(ComboTest, UnitsAreDistinctOnceTrimmed)
{
    // The code is the unit with an x added, which keeps the codes different: "KGx", " kgx", "PZ
    // x", "x" and "MTx". The units "KG" and " kg" are one once trimmed and compared without case,
    // and the empty one is left out.
    for (const char *u : {"KG", " kg", "PZ ", "", "MT"})
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_UDM) VALUES (?, ?)"),
                {QString::fromLatin1(u) + QStringLiteral("x"), QString::fromLatin1(u)});
    // The unit is Null here and must be left out like the empty one.
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('NULLA')"));
    auto box = casella();
    FillUDM(ctx, box.get());
    QStringList got = voci(*box);
    ASSERT_EQ(got.size(), 3) << got.join(QLatin1Char('|')).toStdString();
    // Upper case makes the check hold for either spelling; which of the two is shown is left to
    // another test.
    EXPECT_EQ(got[0].toUpper(), QStringLiteral("KG"));
    EXPECT_EQ(got.mid(1), (QStringList{"MT", "PZ"}));
    EXPECT_EQ(box->currentText(), QString());
}

TEST_F(ComboTest, CategoriesCarryTheirIds)
{
    // The rows go in with the later name first, so the expected order cannot be that of insertion.
    // The blank and the Null description, ids 9 and 4, give no entry.
    db.exec(QStringLiteral("INSERT INTO CATMER1 (CM1_ID, CM1_DESCRIZIONE) VALUES (7,'Vini'),(3,' Birre '),(9,'   '),(4,NULL)"));
    db.exec(QStringLiteral("INSERT INTO CATMER2 (CM2_ID, CM2_DESCRIZIONE) VALUES (12,'Rossi'),(11,'Bianchi')"));
    auto c1 = casella(false);
    FillCat1(ctx, c1.get());
    EXPECT_EQ(voci(*c1), (QStringList{"Birre", "Vini"}));
    EXPECT_EQ(ids(*c1), (QList<qint32>{3, 7}));
    // QComboBox selects the first entry put into an empty box by itself, so the filler has to undo
    // or prevent that.
    EXPECT_EQ(c1->currentIndex(), -1);

    auto c2 = casella(false);
    FillCat2(ctx, c2.get());
    EXPECT_EQ(voci(*c2), (QStringList{"Bianchi", "Rossi"}));
    // The id must travel with its text when the list is sorted: Bianchi was stored second and
    // comes first with 11.
    EXPECT_EQ(ids(*c2), (QList<qint32>{11, 12}));
}

TEST_F(ComboTest, NameListsByKindAndText)
{
    // The contacts cover both kinds, neither kind, a Null or empty second line, a Null name and a
    // name ending in a blank. Their ids are kept because the names alone do not tell the two
    // without a name apart.
    const qint32 rossiMario = anagrafica("ROSSI", "MARIO", true, false);
    const qint32 rossiSrl = anagrafica("Rossi srl ", QVariant(), true, true);   // no second line
    const qint32 rossetti = anagrafica("ROSSETTI", "ANNA", false, true);
    const qint32 oneto = anagrafica("L'ONETO", "", true, false);
    const qint32 bianchi = anagrafica("BIANCHI", QVariant(), false, false);
    const qint32 vuoto = anagrafica(QVariant(), QVariant(), true, false);
    const qint32 soloNome = anagrafica(QVariant(), "GINO", false, false);
    const qint32 conBlank = anagrafica("VERDI ", "X", false, false);     // trailing blank kept in the column

    struct Caso { const char *nome; std::function<void(QComboBox *)> riempi; QList<qint32> attesi; };
    // The filter is matched from the start of the name, a blank and the second line joined, with a
    // Null counted as empty. So " GI" finds the contact with only GINO, "verdi  x" needs two
    // blanks because the stored name ends in one, and "ROSS " finds nobody. The % and _ typed by
    // the user work as in LIKE: "%ANNA" reaches ROSSETTI ANNA. The kind "C" gives customers and
    // "F" suppliers; "c" is neither and gives everybody.
    const Caso casi[] = {
        {"customers ROS", [&](QComboBox *b) { FillAnagrafiche(ctx, b, QStringLiteral("ROS"), QStringLiteral("C")); },
         {rossiMario, rossiSrl}},
        {"customers ros, letter case ignored",
         [&](QComboBox *b) { FillAnagrafiche(ctx, b, QStringLiteral("ros"), QStringLiteral("C")); },
         {rossiMario, rossiSrl}},
        {"suppliers ROS", [&](QComboBox *b) { FillAnagrafiche(ctx, b, QStringLiteral("ROS"), QStringLiteral("F")); },
         {rossetti, rossiSrl}},
        {"kind compared exactly", [&](QComboBox *b) { FillAnagrafiche(ctx, b, QStringLiteral("ROS"), QStringLiteral("c")); },
         {rossetti, rossiMario, rossiSrl}},
        {"second line joins the filter", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("ROSSI M")); },
         {rossiMario}},
        {"trailing blank kept", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("ROSSI ")); },
         {rossiMario, rossiSrl}},
        {"trailing blank after a part of the name", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("ROSS ")); },
         {}},
        {"null second line still found", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("ROSSI S")); },
         {rossiSrl}},
        {"name without second line", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("BIANCHI")); },
         {bianchi}},
        {"quote in the text", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("L'O")); }, {oneto}},
        {"wildcards typed by the user", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("%ANNA")); },
         {rossetti}},
        {"underscore wildcard", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("B_ANCHI")); }, {bianchi}},
        {"suppliers", [&](QComboBox *b) { FillFornitori(ctx, b, QString()); }, {rossetti, rossiSrl}},
        {"no name, second line only", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral(" GI")); }, {soloNome}},
        {"name ending in a blank", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("verdi  x")); }, {conBlank}},
        {"blank before a wildcard", [&](QComboBox *b) { FillClienti(ctx, b, QStringLiteral("ROSSI _A")); }, {rossiMario}},
        {"everybody, ordered by name", [&](QComboBox *b) { FillClienti(ctx, b, QString()); },
         {vuoto, soloNome, bianchi, oneto, rossetti, rossiMario, rossiSrl, conBlank}},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        auto box = casella();
        box->addItem(QStringLiteral("vecchia"));
        // Leaves an entry and a text in the box, so that each case fills one that is in use.
        box->setEditText(QStringLiteral("testo"));
        k.riempi(box.get());
        // Ids are compared, not names, because the displayed name is trimmed and leaves out the
        // second line. On a mismatch the names are printed.
        EXPECT_EQ(ids(*box), k.attesi) << voci(*box).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(box->currentIndex(), -1);
    }

    // Names are shown trimmed; an empty name is listed too.
    auto box = casella();
    FillClienti(ctx, box.get(), QString());
    // The two empty entries are the contact with nothing at all and the one with only GINO, which
    // sort first. The second line serves the filter and is not displayed: ROSSI stands without
    // MARIO.
    EXPECT_EQ(voci(*box), (QStringList{"", "", "BIANCHI", "L'ONETO", "ROSSETTI", "ROSSI", "Rossi srl", "VERDI"}));
}

TEST_F(ComboTest, CustomerTypeAheadKeepsTheTypedText)
{
    anagrafica("ROSSI", "MARIO", true, false);
    anagrafica("ROSSINI", QVariant(), true, false);
    anagrafica("VERDI", "LUCA", true, false);
    // Matches "ro" but is only a supplier, so it must be missing from each list below.
    anagrafica("ROSA", "FORNITORE", false, true);

    auto box = casella();
    // The list can only drop down from a box that is on the screen.
    box->show();
    box->setEditText(QStringLiteral("ro"));
    AutoCompleteClienti(ctx, box.get(), false);
    EXPECT_EQ(voci(*box), (QStringList{"ROSSI", "ROSSINI"}));
    EXPECT_EQ(box->currentText(), QStringLiteral("ro"));
    // The cursor belongs after the two letters typed, with nothing selected, so that the next key
    // continues the word.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
    EXPECT_FALSE(box->lineEdit()->hasSelectedText());
    EXPECT_TRUE(listaAperta(*box));
    // Closed by hand so that the next check sees what the next call does, not a list still open.
    box->hidePopup();

    // Kept closed while the window fills the box itself.
    box->setEditText(QStringLiteral("ROSSI"));
    AutoCompleteClienti(ctx, box.get(), true);
    EXPECT_EQ(voci(*box), (QStringList{"ROSSI", "ROSSINI"}));
    EXPECT_FALSE(listaAperta(*box));

    // No text: every customer, list closed.
    box->setEditText(QString());
    // The last argument would allow the list to open; the empty text alone keeps it closed.
    AutoCompleteClienti(ctx, box.get(), false);
    EXPECT_EQ(voci(*box), (QStringList{"ROSSI", "ROSSINI", "VERDI"}));
    EXPECT_FALSE(listaAperta(*box));
    EXPECT_EQ(box->currentText(), QString());

    // No match: nothing to open, the text stays.
    box->setEditText(QStringLiteral("ZZ"));
    AutoCompleteClienti(ctx, box.get(), false);
    EXPECT_EQ(box->count(), 0);
    EXPECT_FALSE(listaAperta(*box));
    EXPECT_EQ(box->currentText(), QStringLiteral("ZZ"));
    // The mark of a refill in progress must be taken off on the way out, also when nothing
    // matched, or later keys would find no refill.
    EXPECT_FALSE(ctx.CompletamentoInCorso.Clienti);
}

// Dropping the list down turns the event loop: the keys a quick typist has
// queued meanwhile arrive inside the refill. They stay in the text, and the
// list follows the whole of it.
TEST_F(ComboTest, KeysQueuedWhileTheListDropsDownStay)
{
    // All three are customer and supplier, so the same expectation serves the three functions.
    // IDRAULICA matches "I" but not "ITA": if it is still listed, the list stopped at the first
    // key.
    anagrafica("ITALCARNI", QVariant(), true, true);
    anagrafica("ITALO", "ROSSI", true, true);
    anagrafica("IDRAULICA", QVariant(), true, true);
    struct Caso { const char *nome; void (*completa)(AppContext &, QComboBox *, bool); };
    const Caso casi[] = {
        {"customers", AutoCompleteClienti}, {"suppliers", AutoCompleteFornitori}, {"cash book", AutoCompleteCassa}};
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        QWidget finestra;
        // The window owns the box and deletes it at the end of each pass, and the connection made
        // below ends with it.
        auto *box = new QComboBox(&finestra);
        box->setEditable(true);
        box->setCompleter(nullptr);
        // Connected as a window would do it: each change of the text asks for a refill, including
        // changes that arrive while one is running.
        QObject::connect(box, &QComboBox::editTextChanged, [&] { k.completa(ctx, box, false); });
        finestra.show();
        QApplication::setActiveWindow(&finestra);
        // Keys go to the widget with the focus, and the focus takes effect only in an active
        // window, so the test waits for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        box->lineEdit()->setFocus();
        AccodaTasti(QStringLiteral("ITA"));
        EXPECT_EQ(box->currentText(), QStringLiteral("ITA"));
        EXPECT_EQ(voci(*box), (QStringList{"ITALCARNI", "ITALO"}));
        EXPECT_TRUE(listaAperta(*box));
        // After the last letter, although the text was handled in the middle of a refill.
        EXPECT_EQ(box->lineEdit()->cursorPosition(), 3);
    }
}

TEST_F(ComboTest, TypeAheadIsNotEnteredAgainByItsOwnChanges)
{
    anagrafica("ROSSI", "MARIO", true, false);
    anagrafica("VERDI", "LUCA", true, true);
    auto box = casella();
    int calls = 0, entered = 0;
    QObject::connect(box.get(), &QComboBox::editTextChanged, [&](const QString &) {
        ++calls;
        // Read before the call, because by the time the call returns the mark is off again. A call
        // that found it set is a nested one and is not counted as entered.
        const bool wasRunning = ctx.CompletamentoInCorso.Clienti;
        AutoCompleteClienti(ctx, box.get(), true);
        if (!wasRunning)
            ++entered;
    });
    // This one change starts the refill. Whatever signals the refill causes reach the same
    // handler, find the mark set and return at once, so entered stays at 1.
    box->setEditText(QStringLiteral("R"));
    EXPECT_EQ(voci(*box), QStringList{"ROSSI"});
    EXPECT_EQ(box->currentText(), QStringLiteral("R"));
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(ctx.CompletamentoInCorso.Clienti);

    // A running customer refill does not hold up a supplier refill.
    ctx.CompletamentoInCorso.Clienti = true;
    // The marks are separate for each list. With the customer mark set by hand above, the supplier
    // box must still be filled.
    auto fornitori = casella();
    fornitori->setEditText(QStringLiteral("V"));
    AutoCompleteFornitori(ctx, fornitori.get(), true);
    EXPECT_EQ(voci(*fornitori), QStringList{"VERDI"});
    // ... while a second customer refill does nothing.
    box->blockSignals(true);
    // Signals are off while the text changes, so the handler does not run and the explicit call
    // below is the only one tested.
    box->setEditText(QStringLiteral("V"));
    box->blockSignals(false);
    AutoCompleteClienti(ctx, box.get(), true);
    // Still the old list, although the text is now V and VERDI is a customer: the call returned
    // before touching the box.
    EXPECT_EQ(voci(*box), QStringList{"ROSSI"});
}

TEST_F(ComboTest, CashBookTypeAheadSelectsASingleMatch)
{
    const qint32 rossi = anagrafica("ROSSI", "MARIO", true, false);
    anagrafica("ROSSINI", QVariant(), false, true);
    anagrafica("VERDI", QVariant(), false, false);

    auto box = casella();
    box->show();
    // Stands in for the window that reacts to a choice; the argument recorded is the new index.
    QSignalSpy click(box.get(), &QComboBox::currentIndexChanged);

    // The trailing blank makes the match single: ROSSI MARIO has a blank after the name, ROSSINI
    // has an N there.
    box->setEditText(QStringLiteral("ROSSI "));
    AutoCompleteCassa(ctx, box.get(), false);
    ASSERT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->itemData(0).value<qint32>(), rossi);
    // The choice is announced once, with index 0, just as if the user had picked the entry.
    ASSERT_EQ(click.count(), 1);
    EXPECT_EQ(click.at(0).at(0).toInt(), 0);
    // Selecting an entry normally writes its text into the line edit, which would drop the blank
    // just typed. The typed text has to survive, and with the match already chosen the list stays
    // closed.
    EXPECT_EQ(box->currentText(), QStringLiteral("ROSSI "));
    EXPECT_FALSE(listaAperta(*box));

    // Several matches: the list opens unless kept closed, nothing is picked.
    click.clear();
    // ROSSI and ROSSINI both match, so the choice made above has to be withdrawn.
    box->setEditText(QStringLiteral("ROS"));
    AutoCompleteCassa(ctx, box.get(), true);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_FALSE(listaAperta(*box));
    // The same text again, this time allowed to open: a repeated call must not skip opening the
    // list.
    AutoCompleteCassa(ctx, box.get(), false);
    EXPECT_TRUE(listaAperta(*box));
    box->hidePopup();
    // Going from the chosen entry back to none is not announced; the window hears only of a real
    // choice.
    EXPECT_EQ(click.count(), 0);

    // No text: every contact, none selected.
    box->setEditText(QString());
    AutoCompleteCassa(ctx, box.get(), false);
    // The cash book lists contacts of either kind and of none: VERDI is neither customer nor
    // supplier and is counted.
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_FALSE(ctx.CompletamentoInCorso.Contatti);
}

TEST_F(ComboTest, UsedTextsInTheColumnsOrderOncePerSpelling)
{
    // Values equal but for letter case are one entry, the first stored; the
    // order is the column's, which ignores case.
    for (const char *t : {"vettore", "Corriere", "VETTORE", "assegno", "  ", "Vettore "})
        documento(QVariant(), QString::fromLatin1(t), QString::fromLatin1(t));
    // Many documents with the same transport must still give one entry. Their appearance is left
    // Null and adds nothing to the other list.
    for (int i = 0; i < 50; ++i)
        documento(QStringLiteral("Contanti"), QStringLiteral("Corriere"));
    ctx.Proposte.DefaultTrasporto = QStringLiteral("corriere");
    auto trasporti = casella();
    FillTrasporti(ctx, trasporti.get());
    // "vettore" and "VETTORE" differ only in case and merge into the one stored first. "Vettore "
    // has a blank more, so it is a separate value until it is trimmed for display, and the list
    // shows both. The default "corriere" is found as "Corriere" and is not added.
    EXPECT_EQ(voci(*trasporti), (QStringList{"assegno", "Corriere", "vettore", "Vettore"}));
    EXPECT_EQ(trasporti->currentText(), QStringLiteral("corriere"));
    auto aspetti = casella();
    FillAspetto(ctx, aspetti.get());
    EXPECT_EQ(voci(*aspetti), (QStringList{"assegno", "Corriere", "vettore", "Vettore"}));
    // The same entries a plain scan of the documents gives: the first stored
    // of each spelling, in the order that ignores case.
    Recordset rs;
    // The order of the ids is the order of storing, on which the choice of the first spelling
    // below depends.
    ASSERT_TRUE(rs.open(db.conn(), QStringLiteral("SELECT TD_TRASPORTO FROM TESDOC WHERE TD_TRASPORTO IS NOT NULL "
                                                  "ORDER BY TD_ID")));
    // Keyed by the text in lower case, so walking through the map gives the order that ignores
    // case.
    std::map<QString, QString> primi;
    // emplace leaves an existing key alone, so the first spelling read stays and later ones are
    // dropped.
    for (; !rs.Eof(); rs.MoveNext())
        primi.emplace(rs.Str(QStringLiteral("TD_TRASPORTO")).toLower(), rs.Str(QStringLiteral("TD_TRASPORTO")));
    QStringList scan;
    // Trimming comes after the grouping, as in the filler. Doing it before would merge "vettore"
    // with "Vettore " and give one entry fewer.
    for (const auto &[chiave, testo] : primi)
        if (!testo.trimmed().isEmpty())
            scan << testo.trimmed();
    EXPECT_EQ(scan, voci(*aspetti));
}

TEST_F(ComboTest, NameBoxTakesTheWindowsOwnEntriesToo)
{
    const qint32 rossi = anagrafica("ROSSI", "MARIO", true, false);
    const qint32 verdi = anagrafica("VERDI", QVariant(), true, false);
    auto box = casella();
    // An entry with an id of its own, to show that a fill replaces data as well as texts.
    box->addItem(QStringLiteral("vecchia"), QVariant(qint32(1)));
    FillClienti(ctx, box.get(), QString());
    ASSERT_EQ(voci(*box), (QStringList{"ROSSI", "VERDI"}));
    EXPECT_EQ(ids(*box), (QList<qint32>{rossi, verdi}));
    // Watches the model through the edits and the refill that follow and stops the test at once if
    // its signals and its rows disagree. It is made after the first fill, which is not under its
    // watch.
    QAbstractItemModelTester tester(box->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // What a window does with the box afterwards works as on any box.
    box->addItem(QStringLiteral("NUOVO"), QVariant(qint32(77)));
    // Moves the entries already there one down, so the checks below also show that each id moved
    // with its text.
    box->insertItem(0, QStringLiteral("PRIMO"));
    EXPECT_EQ(voci(*box), (QStringList{"PRIMO", "ROSSI", "VERDI", "NUOVO"}));
    EXPECT_EQ(box->itemData(3).value<qint32>(), 77);
    EXPECT_EQ(box->findText(QStringLiteral("VERDI")), 2);
    // Looks up by the stored id, which must therefore still be a value comparable with a qint32.
    EXPECT_EQ(box->findData(QVariant(rossi)), 1);
    // ROSSI is at 1 only while PRIMO is in front; after the removal it is first.
    box->setItemText(1, QStringLiteral("ROSSI MARIO"));
    box->removeItem(0);
    EXPECT_EQ(voci(*box), (QStringList{"ROSSI MARIO", "VERDI", "NUOVO"}));
    // Made after the edits, so it counts only the choice itself.
    QSignalSpy scelta(box.get(), &QComboBox::currentIndexChanged);
    box->setCurrentIndex(1);
    EXPECT_EQ(box->currentText(), QStringLiteral("VERDI"));
    EXPECT_EQ(box->currentData().value<qint32>(), verdi);
    EXPECT_EQ(scelta.count(), 1);

    // A refill replaces everything, quietly, and picks nothing.
    scelta.clear();
    FillClienti(ctx, box.get(), QStringLiteral("V"));
    EXPECT_EQ(voci(*box), QStringList{"VERDI"});
    EXPECT_EQ(box->currentIndex(), -1);
    // The box goes from a chosen entry to none without a signal, so a window does not take the
    // refill for a choice by the user.
    EXPECT_EQ(scelta.count(), 0);
    box->clear();
    EXPECT_EQ(box->count(), 0);
}

TEST_F(ComboTest, UnitsSpeltAsTheFirstArticleHasThem)
{
    // Stored spellings sort apart ("KG " after "kg"), but the first article's
    // spelling stands for the unit, as a scan of the articles finds it.
    const char *const units[] = {"KG ", "kg", "  mt", "Mt", "pz", "MQ", "mq  ", "  "};
    // Numbers the articles U0 to U7, since the units are not fit to serve as codes here: some
    // differ only in case.
    int n = 0;
    for (const char *u : units)
        db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_UDM) VALUES (?, ?)"),
                {QStringLiteral("U%1").arg(n++), QString::fromLatin1(u)});
    auto box = casella();
    FillUDM(ctx, box.get());
    // Each unit takes the spelling of its first article, trimmed: KG from U0, mt from U2, pz from
    // U4 and MQ from U5. U7 has only blanks and is left out.
    EXPECT_EQ(voci(*box), (QStringList{"KG", "MQ", "mt", "pz"}));
    // Through the index the upgrade makes, the same.
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS IX_AR_UDM ON ARTICOLI (AR_UDM)"));
    // An index returns the units in its own order, not in that of the articles. Taking the first
    // spelling met there could change the text shown, so the result is compared again with the
    // index in place.
    FillUDM(ctx, box.get());
    EXPECT_EQ(voci(*box), (QStringList{"KG", "MQ", "mt", "pz"}));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

// A refill for a list the box already holds, no contact having changed,
// reads nothing and leaves the box as a refill does; a contact changed here
// or elsewhere, a list the window changed or another query reads again.
TEST_F(ComboTest, ANameListAlreadyHeldIsNotReadAgainUntilSomethingChanges)
{
    // Two customers and one supplier, so that changing the kind changes the list.
    anagrafica("ROSSI", "MARIO", true, false);
    anagrafica("VERDI", QVariant(), true, false);
    anagrafica("BIANCHI", QVariant(), false, true);
    // The reads of the contacts, counted on the file (a server reads them
    // each time).
    int letture = 0;
    const bool server = ctx.Conn.isServer();
    // SQLite calls the function when a statement starts and hands it the counter and the text of
    // the SQL. It works on the handle of a local file, so on a server the number of reads is not
    // checked while the contents still are.
    if (!server)
        sqlite3_trace_v2(
            ctx.Conn.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *n, void *, void *x) {
                // Matches queries that read the contacts. The UPDATE further down does not contain
                // these words and is not counted as a read.
                if (QByteArray(static_cast<const char *>(x)).contains("FROM CLIENTI"))
                    ++*static_cast<int *>(n);
                return 0;
            },
            &letture);
    auto box = casella();
    // One refill of all customers with its checks: come is the label for a failure, attese the
    // expected names, letta whether the contacts must be read. The box has to end up the same in
    // both cases, with no choice, no text and no signal.
    const auto riempi = [&](const char *come, const QStringList &attese, bool letta) {
        SCOPED_TRACE(come);
        letture = 0;
        // Gives the refill a text to clear, so that skipping the read cannot pass for doing
        // nothing at all.
        box->setEditText(QStringLiteral("testo"));
        QSignalSpy scelta(box.get(), &QComboBox::currentIndexChanged);
        FillAnagrafiche(ctx, box.get(), QString(), QStringLiteral("C"));
        EXPECT_EQ(voci(*box), attese);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->currentText(), QString());
        EXPECT_EQ(scelta.count(), 0);
        // Only whether there was a read counts, not how many statements it took.
        if (!server)
            EXPECT_EQ(letture > 0, letta);
    };
    riempi("first", {"ROSSI", "VERDI"}, true);
    riempi("again", {"ROSSI", "VERDI"}, false);
    // A choice changes the current index but no entry, so the list held is still good.
    box->setCurrentIndex(1);
    riempi("after a choice", {"ROSSI", "VERDI"}, false);

    // The box no longer holds what the query returned. Reusing it would keep the window's text in
    // place of the name, so it must be read again.
    box->setItemText(0, QStringLiteral("ROSSI MARIO"));
    riempi("the window changed an entry", {"ROSSI", "VERDI"}, true);
    box->addItem(QStringLiteral("NUOVO"));
    riempi("the window added one", {"ROSSI", "VERDI"}, true);

    // The change is made through db and not through ctx.Conn, so the connection that fills the box
    // did not make it itself and has to notice it.
    anagrafica("NERI", QVariant(), true, false);   // another connection
    riempi("added elsewhere", {"NERI", "ROSSI", "VERDI"}, true);
    // The same connection that fills the box makes this change. The new name also moves to the
    // front, which shows that the order is read anew.
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("UPDATE CLIENTI SET CLI_RAGSOC='AZZURRI' WHERE CLI_RAGSOC='NERI'")));
    riempi("changed here", {"AZZURRI", "ROSSI", "VERDI"}, true);
    // A change on this connection that leaves the contacts alone must not cause a read.
    ASSERT_TRUE(ctx.Conn.execute(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE) VALUES ('A1')")));
    riempi("another table changed here", {"AZZURRI", "ROSSI", "VERDI"}, false);

    // Another kind is another query, so the customers held in the box must not be taken for its
    // answer.
    FillAnagrafiche(ctx, box.get(), QString(), QStringLiteral("F"));
    EXPECT_EQ(voci(*box), QStringList{"BIANCHI"});
    FillAnagrafiche(ctx, box.get(), QStringLiteral("RO"), QStringLiteral("C"));
    EXPECT_EQ(voci(*box), QStringList{"ROSSI"});
    // The box now holds the answer for "RO", not the full list it had earlier, so the full list
    // has to be read even though no contact changed.
    riempi("back to all customers", {"AZZURRI", "ROSSI", "VERDI"}, true);
    // The counter is local to this test, while the connection lives on until the fixture is
    // destroyed. Left in place, the trace could write to a variable that is gone.
    if (!server)
        sqlite3_trace_v2(ctx.Conn.handle(), 0, nullptr, nullptr);
}
