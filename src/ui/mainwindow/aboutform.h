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
    /** The project's own page (a setting), opened by the authors' credit; empty for none. */
    void setHomePage(const QString &url);

    /** The page of the gamebook community. */
    static QString communityPage();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QLabel *m_version;
    QLabel *m_authors;
};
