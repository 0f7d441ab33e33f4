#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <optional>
#include <vector>

namespace host::printing {

// The pages of a PDF document, and a document of some of them in another order, some repeated:
// the page ranges and copies of a print job. The document is the page engine's (Skia's writer:
// a cross-reference table, the pages as plain objects). The new one is written anew with only
// what its pages draw with, so that a range of a long page is small and holds nothing of the
// pages left out; a repeated page is a new page object sharing its source's content, fonts and
// pictures, so a hundred copies cost a few hundred bytes each. No drawing is touched.
class PdfPages
{
public:
    // Nothing when the bytes are not a PDF document whose pages this can find (a damaged one,
    // or one whose cross-references are kept in a compressed stream).
    static std::optional<PdfPages> read(const QByteArray &pdf);

    int count() const { return int(m_pages.size()); }
    // A document of the pages at those indexes (from 0), in that order, or "" when an object it
    // needs cannot be read. Order must not be empty, and each index is below count().
    QByteArray compose(const std::vector<int> &order) const;

    // An entry of a dictionary: its key, and where its value starts in the file.
    struct Entry
    {
        QByteArray key;
        qsizetype at = 0;
    };

private:
    QByteArray m_pdf;
    QHash<int, qint64> m_offsets; // where each object starts
    std::vector<int> m_pageObjects;
    // Each page's entries less its parent, with those it takes from the tree above it where it
    // has none of its own.
    std::vector<std::vector<Entry>> m_pages;
    QSet<int> m_tree; // the page tree's nodes
    std::vector<Entry> m_catalog; // less its page tree
    std::vector<Entry> m_trailer; // what a new trailer keeps: Info, ID
    int m_size = 0; // the number of the next new object
};

} // namespace host::printing
