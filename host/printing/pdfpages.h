#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace host::printing {

// The pages of a PDF document, and the same document with its pages in another order, some left
// out or repeated: the page ranges and copies of a print job. The document is the page engine's
// (Skia's writer: a cross-reference table, the pages as plain objects); a new order is added to
// it as an update at its end, whose page objects share the content, fonts and pictures of the
// pages they repeat, so a hundred copies cost a few hundred bytes each. No drawing is touched.
class PdfPages
{
public:
    // Nothing when the bytes are not a PDF document whose pages this can find (a damaged one,
    // or one whose cross-references are kept in a compressed stream).
    static std::optional<PdfPages> read(const QByteArray &pdf);

    int count() const { return int(m_pages.size()); }
    // The document with the pages at those indexes (from 0), in that order. Order must not be
    // empty, and each index is below count().
    QByteArray compose(const std::vector<int> &order) const;

private:
    QByteArray m_pdf;
    // Each page's entries as written, less its parent, with those it takes from the tree above
    // it where it has none of its own.
    std::vector<QByteArray> m_pages;
    QByteArray m_catalog; // the catalog's entries less its page tree
    QByteArray m_trailer; // the trailer's entries a new one keeps (Info, ID)
    qint64 m_xref = 0; // where the last cross-reference section starts
    int m_size = 0; // the number of the next new object
};

} // namespace host::printing
