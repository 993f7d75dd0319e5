#pragma once

#include "core/shuffle/renumbering.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

/**
 * The block operations dialog: the whole-book shuffle or one of five operations on blocks of
 * paragraphs, with the lists the blocks are built from. Created once and reused; the top choice
 * and the mode survive between openings. It only gathers choices: the renumbering runs after.
 */
class Tformshuffle : public QDialog
{
    Q_OBJECT

public:
    explicit Tformshuffle(const QString &gfxDir, QWidget *parent = nullptr);

    /**
     * Gets ready for an opening: empties the three shown lists, deselects "Rimescola il
     * blocco", lists the movable keys and the free numbers; `highest` is the book's highest
     * number, after which the targets of a moved block go on.
     */
    void prepare(const QStringList &movableKeys, const QList<qint32> &freeNumbers, qint32 highest);

    /** True when the top choice is the whole-book shuffle. */
    bool wholeBook() const;
    /** The chosen block mode, if any. */
    std::optional<shuffle::BlockMode> mode() const;
    QList<qint32> firstBlock() const;
    QList<qint32> secondBlock() const;

    // List buttons and mode handlers, callable as the buttons are.
    void addToFirstBlock();
    void removeFromFirstBlock();
    void addToSecondBlock();
    void removeFromSecondBlock();
    void startShuffle();
    /** Refills the second block with one free target per paragraph to move. */
    void AggiornaListaVuoti();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void modeChanged();
    void abilitapannello(bool visible);
    /** Gives the entries of the second block back to where they came from. */
    void emptySecondBlock();
    void moveSelected(QListWidget *from, QListWidget *to, bool bottomUp);
    static QList<qint32> numbersOf(const QListWidget *list);

    QRadioButton *radio2 = nullptr, *radio3 = nullptr;
    QRadioButton *changeblock = nullptr, *shuffleandchange = nullptr, *shufflealone = nullptr,
                 *shuffleblockinbook = nullptr, *moveblocktoblock = nullptr;
    QButtonGroup *m_modes = nullptr;
    QListWidget *listaparagrafi = nullptr, *da_list = nullptr, *a_list = nullptr,
                *emptyListBox = nullptr;
    QToolButton *ins_da = nullptr, *del_da = nullptr, *ins_a = nullptr, *del_a = nullptr;
    QPushButton *okbtn = nullptr, *exitbtn = nullptr;
    QLabel *titololabel = nullptr;
    QTimer *m_fade = nullptr;
    int m_fadeStep = 0;
    qint32 m_highest = 0;
    /** The second block holds free target numbers ("Sposta un blocco"), not movable keys. */
    bool m_secondHoldsTargets = false;
};
