// The list of the stored customers that already carry the tax code or the
// VAT number of a customer typed by hand, shown before that customer is
// stored as new: the user takes one of them, goes on with a new customer or
// stops the issue. The answer is a number (see RispostaCheck).
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class autoStyle;
class iGrid;
class vkMultiButton;

class frmCheckCFPIVA : public QDialog
{
    Q_OBJECT
public:
    explicit frmCheckCFPIVA(AppContext &ctx, QWidget *parent = nullptr);
    ~frmCheckCFPIVA() override;

    // Lists the customers with the trimmed tax code or VAT number and, when
    // there is any, waits for the user's choice: -1 stop the issue, 0 a new
    // customer (also when none matches, the list cannot be read or the
    // window is closed by its close box), otherwise the chosen CLI_ID.
    qint64 Check(const QString &codFisc, const QString &partIva);

    // "-1", "0", the chosen CLI_ID as text, or "" after the close box.
    QString tag() const { return m_tag; }

public slots:
    void cmdConfermaNuovo_Click();
    void cmdScegliSelezionato_Click();
    void cmdAnnulla_Click();
    // The close box (and Escape) leave the tag empty.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void riempi(const QString &codFisc, const QString &partIva);

    AppContext &m_ctx;
    QString m_tag;

    iGrid *iGridCli = nullptr;
    vkMultiButton *cmdConfermaNuovo = nullptr;
    vkMultiButton *cmdScegliSelezionato = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;
    autoStyle *m_autoStyle = nullptr;
    bool m_centrata = false;
};
