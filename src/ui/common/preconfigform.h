#pragma once

#include <QDialog>

class QButtonGroup;

/** The first-run dialog: asks for the interface language before any setting exists. */
class Tformpreconfig : public QDialog
{
    Q_OBJECT

public:
    explicit Tformpreconfig(QWidget *parent = nullptr);
    /** 0 Italian, 1 English, 2 Spanish. */
    int language() const;
    void setLanguage(int language);

private:
    QButtonGroup *m_group;
};
