/*
 * Builds and runs the block operations dialog. A top choice picks between block operations and
 * shuffling the whole book, five exclusive modes pick the block operation, and three number lists
 * are shown: listaparagrafi holds the movable keys, da_list the first block and a_list the second.
 * The add and remove buttons move the selected entries between listaparagrafi and a block.
 * modeChanged() hides the second block for one-block modes. For "Sposta un blocco" it fills the
 * second block from the hidden emptyListBox with one free target per entry of the first block, and
 * m_secondHoldsTargets marks that these entries never go back to listaparagrafi. prepare() runs
 * before each opening, and startShuffle() checks the block counts before accepting.
 */
#include "ui/shuffle/formshuffle.h"

#include "core/i18n/trmsg.h"
#include "ui/common/userdialogs.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The number is right-aligned in four characters, so 7 becomes "   7" and 123 becomes " 123". In
// the fixed-width font of the lists these line up.
QString padded(qint32 n)
{
    return QStringLiteral("%1").arg(n, 4);
}

/** An entry of a number list: sorts by value, so 9 comes before 10. */
class NumberItem : public QListWidgetItem
{
public:
    explicit NumberItem(const QString &text) : QListWidgetItem(text, nullptr, UserType) {}
    // If both texts parse as numbers, they compare by value, so " 9" comes before "10". A number
    // sorts before a text that is not a number. Two non-numbers compare as plain strings.
    bool operator<(const QListWidgetItem &other) const override
    {
        bool mine = false, theirs = false;
        const qint64 a = text().trimmed().toLongLong(&mine);
        const qint64 b = other.text().trimmed().toLongLong(&theirs);
        if (mine && theirs)
            return a < b;
        return mine != theirs ? mine : text() < other.text();
    }
};

void addNumber(QListWidget *list, const QString &text)
{
    list->addItem(new NumberItem(text));
}

QListWidget *numberList(const char *name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A fixed-width font keeps the padded numbers in a column.
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return list;
}

QToolButton *listButton(const char *name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

Tformshuffle::Tformshuffle(const QString &gfxDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("formshuffle"));
    setWindowTitle(QStringLiteral("Shuffle"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QGroupBox(this);
    top->setObjectName(QStringLiteral("topbox"));
    auto *topLayout = new QHBoxLayout(top);
    radio2 = new QRadioButton(QStringLiteral("Scambia due blocchi di paragrafi"), top);
    radio2->setObjectName(QStringLiteral("radio2"));
    radio3 = new QRadioButton(QStringLiteral("Rimescola l'intero libro game"), top);
    radio3->setObjectName(QStringLiteral("radio3"));
    topLayout->addWidget(radio2);
    topLayout->addWidget(radio3);
    radio2->setChecked(true);
    layout->addWidget(top);

    auto *modesBox = new QGroupBox(this);
    modesBox->setObjectName(QStringLiteral("modebox"));
    auto *modesLayout = new QVBoxLayout(modesBox);
    m_modes = new QButtonGroup(this);
    const auto mode = [&](QRadioButton *&button, const char *name, const QString &text) {
        button = new QRadioButton(text, modesBox);
        button->setObjectName(QLatin1String(name));
        m_modes->addButton(button);
        modesLayout->addWidget(button);
    };
    mode(changeblock, "changeblock", QStringLiteral("Scambia i paragrafi dei due blocchi"));
    mode(shuffleandchange, "shuffleandchange", QStringLiteral("Rimescola e scambia"));
    mode(shufflealone, "shufflealone", QStringLiteral("Rimescola il blocco"));
    mode(shuffleblockinbook, "shuffleblockinbook",
         QStringLiteral("Rimescola il blocco nel resto del libro"));
    mode(moveblocktoblock, "moveblocktoblock", QStringLiteral("Sposta un blocco"));
    changeblock->setChecked(true);
    layout->addWidget(modesBox);
    // The mode box is usable only while "Scambia due blocchi" is chosen. Choosing the whole-book
    // shuffle greys it out.
    connect(radio2, &QRadioButton::toggled, modesBox, &QWidget::setEnabled);

    auto *lists = new QGridLayout;
    listaparagrafi = numberList("listaparagrafi", this);
    listaparagrafi->setSortingEnabled(true); // by value: 9 before 10
    da_list = numberList("da_list", this);
    a_list = numberList("a_list", this);
    // This list is never shown. It only holds the free numbers that AggiornaListaVuoti() hands out
    // as targets.
    emptyListBox = numberList("emptyListBox", this);
    emptyListBox->hide();
    ins_da = listButton("ins_da", QStringLiteral(">"), QStringLiteral("Aggiungi al blocco"), this);
    del_da = listButton("del_da", QStringLiteral("<"), QStringLiteral("Togli dal blocco"), this);
    ins_a = listButton("ins_a", QStringLiteral(">"), QStringLiteral("Aggiungi al blocco"), this);
    del_a = listButton("del_a", QStringLiteral("<"), QStringLiteral("Togli dal blocco"), this);
    auto *daButtons = new QVBoxLayout;
    daButtons->addStretch();
    daButtons->addWidget(ins_da);
    daButtons->addWidget(del_da);
    daButtons->addStretch();
    auto *aButtons = new QVBoxLayout;
    aButtons->addStretch();
    aButtons->addWidget(ins_a);
    aButtons->addWidget(del_a);
    aButtons->addStretch();
    // The second block keeps its place while hidden, so the dialog keeps its size in every mode.
    for (QWidget *w : {static_cast<QWidget *>(a_list), static_cast<QWidget *>(ins_a),
                       static_cast<QWidget *>(del_a)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    lists->addWidget(listaparagrafi, 0, 0, 2, 1);
    lists->addLayout(daButtons, 0, 1);
    lists->addWidget(da_list, 0, 2);
    lists->addLayout(aButtons, 1, 1);
    lists->addWidget(a_list, 1, 2);
    layout->addLayout(lists);

    auto *buttons = new QHBoxLayout;
    okbtn = new QPushButton(this);
    okbtn->setObjectName(QStringLiteral("okbtn"));
    exitbtn = new QPushButton(this);
    exitbtn->setObjectName(QStringLiteral("exitbtn"));
    // A missing picture leaves a plain button.
    for (auto [button, picture, text] :
         {std::tuple{okbtn, "button-ok.png", QStringLiteral("OK")},
          std::tuple{exitbtn, "button-cancel.png", QStringLiteral("Annulla")}}) {
        const QString path = gfxDir + QLatin1Char('/') + QLatin1String(picture);
        if (QFileInfo::exists(path))
            button->setIcon(QIcon(path));
        button->setText(text);
    }
    okbtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(okbtn);
    buttons->addWidget(exitbtn);
    layout->addLayout(buttons);

    // The placeholder text lets showEvent() tell whether the label was given a real title.
    titololabel = new QLabel(QStringLiteral("TITOLOOOOO"), this);
    titololabel->setObjectName(QStringLiteral("titololabel"));
    titololabel->hide();

    connect(ins_da, &QToolButton::clicked, this, &Tformshuffle::addToFirstBlock);
    connect(del_da, &QToolButton::clicked, this, &Tformshuffle::removeFromFirstBlock);
    connect(ins_a, &QToolButton::clicked, this, &Tformshuffle::addToSecondBlock);
    connect(del_a, &QToolButton::clicked, this, &Tformshuffle::removeFromSecondBlock);
    connect(okbtn, &QPushButton::clicked, this, &Tformshuffle::startShuffle);
    connect(exitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires for the button turned off as well as for the one turned on. Reacting only to
    // "on" runs modeChanged() once per change.
    for (QAbstractButton *b : m_modes->buttons()) {
        connect(b, &QAbstractButton::toggled, this, [this](bool on) {
            if (on)
                modeChanged();
        });
    }

    // Fade-in: every 15 ms the step grows and the opacity becomes 12 × step / 255. Step 20 gives
    // 240/255, about 0.94. Step 21 stops the timer and sets full opacity, so the fade lasts about
    // 315 ms.
    m_fade = new QTimer(this);
    m_fade->setInterval(15);
    connect(m_fade, &QTimer::timeout, this, [this] {
        ++m_fadeStep;
        if (m_fadeStep > 20) {
            m_fade->stop();
            setWindowOpacity(1.0);
            return;
        }
        setWindowOpacity(12.0 * m_fadeStep / 255.0);
    });
}

void Tformshuffle::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The title is taken from the label only when its text differs from the placeholder.
    if (titololabel->text() != QLatin1String("TITOLOOOOO"))
        setWindowTitle(titololabel->text());
    m_fadeStep = 0;
    setWindowOpacity(0.0);
    m_fade->start();
}

void Tformshuffle::prepare(const QStringList &movableKeys, const QList<qint32> &freeNumbers,
                           qint32 highest)
{
    listaparagrafi->clear();
    da_list->clear();
    a_list->clear();
    // The flag is reset after a_list is cleared. Otherwise modeChanged() would treat the empty
    // list as holding targets.
    m_secondHoldsTargets = false;
    if (shufflealone->isChecked()) {
        // Deselected at every opening: after using it no mode is chosen until the author picks.
        m_modes->setExclusive(false);
        shufflealone->setChecked(false);
        m_modes->setExclusive(true);
    }
    for (const QString &key : movableKeys)
        addNumber(listaparagrafi, key);
    emptyListBox->clear();
    // The free numbers keep the order of freeNumbers. AggiornaListaVuoti() uses them from the top.
    for (const qint32 k : freeNumbers)
        emptyListBox->addItem(padded(k));
    m_highest = highest;
    // This redoes the panel's visibility and, in "Sposta un blocco", the targets for the now empty
    // first block.
    modeChanged();
}

bool Tformshuffle::wholeBook() const
{
    return radio3->isChecked();
}

std::optional<shuffle::BlockMode> Tformshuffle::mode() const
{
    using shuffle::BlockMode;
    if (changeblock->isChecked())
        return BlockMode::Scambia;
    if (shuffleandchange->isChecked())
        return BlockMode::RimescolaEScambia;
    if (shufflealone->isChecked())
        return BlockMode::RimescolaBlocco;
    if (shuffleblockinbook->isChecked())
        return BlockMode::RimescolaNelLibro;
    if (moveblocktoblock->isChecked())
        return BlockMode::SpostaBlocco;
    return std::nullopt;
}

// Each entry is trimmed and read as an int. Text that is not a number gives 0.
QList<qint32> Tformshuffle::numbersOf(const QListWidget *list)
{
    QList<qint32> out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text().trimmed().toInt());
    return out;
}

QList<qint32> Tformshuffle::firstBlock() const
{
    return numbersOf(da_list);
}

QList<qint32> Tformshuffle::secondBlock() const
{
    // isVisibleTo(this) checks the list against the dialog, so it still works after the dialog is
    // closed. A hidden second block, as in the one-block modes, gives an empty list unless it
    // holds targets.
    return a_list->isVisibleTo(this) || m_secondHoldsTargets ? numbersOf(a_list) : QList<qint32>();
}

void Tformshuffle::moveSelected(QListWidget *from, QListWidget *to, bool bottomUp)
{
    QList<QListWidgetItem *> chosen;
    // The selected items are gathered first, because takeItem() shifts the rows of the items after
    // it.
    for (int i = 0; i < from->count(); ++i) {
        if (from->item(i)->isSelected())
            chosen.append(from->item(i));
    }
    // Removals work through the selection from the bottom up. Additions keep top-down order.
    if (bottomUp)
        std::reverse(chosen.begin(), chosen.end());
    for (QListWidgetItem *item : std::as_const(chosen)) {
        const QString text = item->text();
        // If the target list already has the same text, the entry is not added again. It still
        // leaves the source list.
        if (to->findItems(text, Qt::MatchExactly).isEmpty())
            addNumber(to, text);
        delete from->takeItem(from->row(item));
    }
}

void Tformshuffle::addToFirstBlock()
{
    moveSelected(listaparagrafi, da_list, false);
    // In "Sposta un blocco" the targets are rebuilt, so their count always matches the first
    // block.
    if (moveblocktoblock->isChecked())
        AggiornaListaVuoti();
}

void Tformshuffle::removeFromFirstBlock()
{
    moveSelected(da_list, listaparagrafi, true);
    if (moveblocktoblock->isChecked())
        AggiornaListaVuoti();
}

void Tformshuffle::addToSecondBlock()
{
    // The second block's buttons do nothing while it holds targets, so free numbers never reach
    // listaparagrafi.
    if (!m_secondHoldsTargets)
        moveSelected(listaparagrafi, a_list, false);
}

void Tformshuffle::removeFromSecondBlock()
{
    // Free target numbers never go into the movable list: no paragraph has them.
    if (!m_secondHoldsTargets)
        moveSelected(a_list, listaparagrafi, true);
}

void Tformshuffle::emptySecondBlock()
{
    // Only movable keys go back to listaparagrafi. Targets are dropped.
    if (!m_secondHoldsTargets) {
        for (int i = 0; i < a_list->count(); ++i)
            addNumber(listaparagrafi, a_list->item(i)->text());
    }
    a_list->clear();
    m_secondHoldsTargets = false;
}

void Tformshuffle::AggiornaListaVuoti()
{
    emptySecondBlock();
    // Targets are the free numbers first, then numbers after the highest one. For example, with 3
    // entries in da_list, one free number 12 and highest 40, the targets are 12, 41 and 42.
    qint32 next = m_highest;
    for (int i = 0; i < da_list->count(); ++i) {
        if (i < emptyListBox->count())
            a_list->addItem(emptyListBox->item(i)->text());
        else
            a_list->addItem(padded(++next));
    }
    m_secondHoldsTargets = true;
}

void Tformshuffle::abilitapannello(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(a_list), static_cast<QWidget *>(ins_a),
                       static_cast<QWidget *>(del_a)})
        w->setVisible(visible);
}

void Tformshuffle::modeChanged()
{
    // "Rimescola il blocco" and "Rimescola il blocco nel resto del libro" use only the first
    // block.
    const bool oneBlock = shufflealone->isChecked() || shuffleblockinbook->isChecked();
    abilitapannello(!oneBlock);
    if (moveblocktoblock->isChecked()) {
        // Targets follow the first block at once, so OK never meets fewer targets than paragraphs.
        AggiornaListaVuoti();
    } else if (oneBlock || m_secondHoldsTargets) {
        // Leaving a mode that needs no second block, or leaving target mode, gives the keys back
        // and clears the targets.
        emptySecondBlock();
    }
    // While the second block holds targets, its buttons are disabled. The targets change only
    // through the first block.
    ins_a->setEnabled(!m_secondHoldsTargets);
    del_a->setEnabled(!m_secondHoldsTargets);
}

void Tformshuffle::startShuffle()
{
    const auto refuse = [](const char *text) {
        UserDialogs::instance().message(UserDialogs::Icon::Information,
                                        TrMsg(QString::fromUtf8(text)));
    };
    // Only block operations are checked. The whole-book shuffle is accepted as it is.
    if (radio2->isChecked()) {
        const std::optional<shuffle::BlockMode> chosen = mode();
        if (!chosen) {
            refuse("Scegliere il tipo di operazione sui blocchi!");
            return;
        }
        using shuffle::BlockMode;
        const bool twoBlocks =
            *chosen == BlockMode::Scambia || *chosen == BlockMode::RimescolaEScambia;
        const bool oneBlock =
            *chosen == BlockMode::RimescolaBlocco || *chosen == BlockMode::RimescolaNelLibro;
        // "Scambia" and "Rimescola e scambia" need two blocks, neither of them empty.
        if (twoBlocks && (da_list->count() == 0 || a_list->count() == 0)) {
            refuse("I blocchi di paragrafi non possono essere vuoti!!");
            return;
        }
        if (oneBlock && da_list->count() == 0) {
            refuse("Il blocco di paragrafi non può essere vuoto!!");
            return;
        }
        // Swapping pairs entries one by one, so both blocks must have the same length. For
        // example, 3 against 4 is refused.
        if (twoBlocks && da_list->count() != a_list->count()) {
            refuse("Le due liste devono avere lo stesso numero di elementi!");
            return;
        }
        // The block's entries have already left listaparagrafi, so the comparison is with the
        // paragraphs that remain. For example, a block of 5 with only 3 left is refused.
        if (*chosen == BlockMode::RimescolaNelLibro && da_list->count() > listaparagrafi->count()) {
            refuse("Il numero di paragrafi da rimescolare deve essere minore o uguale dei "
                   "rimanenti!");
            return;
        }
    }
    accept();
}
