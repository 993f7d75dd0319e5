#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QVector>

#include <array>

class BookDocument;
class ListaParagrafi;
class TParagrafo;

/**
 * The rows of the book grid: number, title and five state pictures per paragraph. Each row holds
 * what its last fill found, so a row changes only when it is filled again, as a grid does. Given
 * a document, it follows it: a changed paragraph's row is filled again (a new paragraph gets one,
 * unless a filter hid it), deleted paragraphs lose theirs, and another book fills every row.
 */
class BookGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColNumero, ColTitolo, ColFisso, ColVuoto, ColLinkVuoto, ColMorte, ColFinale };
    static constexpr int kColumns = 7;

    explicit BookGridModel(QObject *parent = nullptr);

    /** Follows `document`'s signals from now on (rows filled from its book). */
    void follow(const BookDocument *document);

    /** Header texts of the first two columns and the five state pictures. */
    void setHeader(const QString &numero, const QString &titolo, const std::array<QIcon, 5> &icons);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    /**
     * Sorts the rows by a column (the number column by value, titles naturally: "2" before
     * "10") and keeps that order for rows filled or added later; equal rows go by number.
     */
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /** The text titles are compared by: folded case, runs of digits compared by value. */
    static QString naturalKey(const QString &titolo);

    /** Replaces every row with one row per paragraph, filled from the book. */
    void fill(const QVector<TParagrafo *> &paragrafi, const ListaParagrafi &lista);
    /**
     * True while rows of deleted paragraphs go: the current row the view moves meanwhile is
     * no pick of the author's.
     */
    bool isRemovingRows() const { return m_removing; }
    /** Adds a row for the paragraph where the grid's order puts it; returns its row. */
    int appendRow(TParagrafo *paragrafo, const ListaParagrafi &lista);
    /** Fills the row again from its paragraph. */
    void fillRow(int row, const ListaParagrafi &lista);
    void clear();

    TParagrafo *paragrafoAt(int row) const { return m_rows.at(row).paragrafo; }
    qint32 numeroAt(int row) const { return m_rows.at(row).numero; }
    const QString &noteAt(int row) const { return m_rows.at(row).note; }
    /** Whether a picture column of the row shows its picture. */
    bool stateAt(int row, int column) const
    {
        return m_rows.at(row).states.at(size_t(column - ColFisso));
    }
    /** What a state column's picture says ("mortale"), in the window's language. */
    static QString stateName(int column);
    /** The hover card of a row: rich-text markup built from the row and its paragraph. */
    QString card(int row) const;
    /** The row of this paragraph, or -1. */
    int rowOf(const TParagrafo *paragrafo) const;
    /** The first row showing this number, or -1. */
    int rowOfNumero(qint32 numero) const { return m_rowOf.value(numero, -1); }

    /** True when the paragraph links, before its first missing target, to an empty paragraph. */
    static bool linksToEmpty(const TParagrafo &p, const ListaParagrafi &lista);

private:
    struct Row
    {
        TParagrafo *paragrafo = nullptr;
        qint32 numero = 0;
        QString titolo;
        std::array<bool, 5> states{};
        QString note;
    };
    static Row makeRow(TParagrafo *p, bool toEmpty);
    void paragraphChanged(const QString &key);
    void paragraphsRemoved();
    void rebuildIndex();
    /** The rows' positions in the grid's order. */
    QVector<int> sortedOrder() const;
    /** Whether row `a` stands before row `b` in the grid's order. */
    bool before(const Row &a, const Row &b) const;

    int m_sortColumn = ColNumero;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    const ListaParagrafi *m_lista = nullptr; // the book list the rows were last filled from
    const BookDocument *m_document = nullptr;
    /** Paragraphs a filtered fill left out: a change to one of them adds no row. */
    QSet<const TParagrafo *> m_hidden;
    QVector<Row> m_rows;
    bool m_removing = false;
    QHash<qint32, int> m_rowOf;
    QString m_headerNumero = QStringLiteral("N");
    QString m_headerTitolo = QStringLiteral("Titolo");
    std::array<QIcon, 5> m_icons;
};
