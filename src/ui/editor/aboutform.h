#pragma once

#include <QDialog>

class QLabel;

/** The about box: version, credits and the addresses they lead to. A click on it closes it. */
class TaboutForm : public QDialog
{
    Q_OBJECT

public:
    TaboutForm(const QString &gfxDir, QWidget *parent = nullptr);
    void setVersion(const QString &version);

    /** The project's home page and the page of the gamebook community. */
    static QString homePage();
    static QString communityPage();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLabel *m_version;
};
