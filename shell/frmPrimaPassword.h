// The first start of a shop whose administrator has no password yet: the
// person at the keyboard chooses it, typed twice, before the login.
//
// Shown modally by the start-up; the caller reads tag() afterwards: "OK" when
// ADMIN has a password now, "" when the dialog was left without one.
#pragma once

#include <QDialog>
#include <QString>

struct AppContext;
class Label_Bexa;
class QLineEdit;
class vkMultiButton;

class frmPrimaPassword : public QDialog
{
    Q_OBJECT

public:
    explicit frmPrimaPassword(AppContext &ctx, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Enter confirms whichever box has the focus.
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void SetLingua();
    void conferma();

    Label_Bexa *lbSpiegazione = nullptr;
    Label_Bexa *UniLabel0 = nullptr, *UniLabel1 = nullptr;
    QLineEdit *txNuovaPassword0 = nullptr;
    QLineEdit *txNuovaPassword1 = nullptr;
    vkMultiButton *cmdOK = nullptr;
    vkMultiButton *cmdCancel = nullptr;

    AppContext &m_ctx;
    QString m_tag;
    bool m_inConferma = false;
};
