#include "host/printing/pdfpages.h"

#include <QHash>
#include <QSet>
#include <utility>

namespace host::printing {

namespace {

// A PDF object as far as the page tree needs it: its kind, where its text lies in the file,
// and for a dictionary its entries, for an array its items, for a reference its number.
struct Value
{
    enum class Kind { Other, Name, Number, Array, Dictionary, Reference };
    Kind kind = Kind::Other;
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArray name; // Name
    int number = 0; // Number (whole numbers only), Reference
    std::vector<std::pair<QByteArray, Value>> entries; // Dictionary
    std::vector<Value> items; // Array

    const Value *find(const QByteArray &key) const
    {
        for (const auto &entry : entries)
            if (entry.first == key)
                return &entry.second;
        return nullptr;
    }
};

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{'
        || c == '}' || c == '/' || c == '%';
}

// Reads PDF syntax from a position of the file on; every read fails softly (false or an
// Other value at the end), as a damaged file must not take the program down.
class Reader
{
public:
    explicit Reader(const QByteArray &pdf)
        : m_pdf(pdf)
    { }

    qsizetype pos = 0;
    bool failed = false;

    void skipSpace()
    {
        while (pos < m_pdf.size()) {
            const char c = m_pdf.at(pos);
            if (c == '%') {
                while (pos < m_pdf.size() && m_pdf.at(pos) != '\n' && m_pdf.at(pos) != '\r')
                    ++pos;
            } else if (isSpace(c)) {
                ++pos;
            } else {
                break;
            }
        }
    }

    // A run of regular characters: a number or a keyword.
    QByteArray word()
    {
        skipSpace();
        const qsizetype begin = pos;
        while (pos < m_pdf.size() && !isSpace(m_pdf.at(pos)) && !isDelimiter(m_pdf.at(pos)))
            ++pos;
        return m_pdf.mid(begin, pos - begin);
    }

    bool keyword(const char *expected)
    {
        const qsizetype at = pos;
        if (word() == expected)
            return true;
        pos = at;
        return false;
    }

    Value value(int depth = 0)
    {
        Value v;
        skipSpace();
        v.begin = pos;
        if (depth > 64 || pos >= m_pdf.size()) {
            failed = true;
            return v;
        }
        const char c = m_pdf.at(pos);
        if (c == '<' && pos + 1 < m_pdf.size() && m_pdf.at(pos + 1) == '<') {
            v.kind = Value::Kind::Dictionary;
            pos += 2;
            for (;;) {
                skipSpace();
                if (pos + 1 < m_pdf.size() && m_pdf.at(pos) == '>' && m_pdf.at(pos + 1) == '>') {
                    pos += 2;
                    break;
                }
                const Value key = value(depth + 1);
                if (failed || key.kind != Value::Kind::Name) {
                    failed = true;
                    return v;
                }
                Value item = value(depth + 1);
                if (failed)
                    return v;
                v.entries.emplace_back(key.name, std::move(item));
            }
        } else if (c == '[') {
            v.kind = Value::Kind::Array;
            ++pos;
            for (;;) {
                skipSpace();
                if (pos < m_pdf.size() && m_pdf.at(pos) == ']') {
                    ++pos;
                    break;
                }
                v.items.push_back(value(depth + 1));
                if (failed)
                    return v;
            }
        } else if (c == '(') {
            int open = 0;
            for (; pos < m_pdf.size(); ++pos) {
                const char s = m_pdf.at(pos);
                if (s == '\\')
                    ++pos;
                else if (s == '(')
                    ++open;
                else if (s == ')' && --open == 0)
                    break;
            }
            if (pos >= m_pdf.size())
                failed = true;
            ++pos;
        } else if (c == '<') {
            pos = m_pdf.indexOf('>', pos);
            if (pos < 0) {
                failed = true;
                pos = m_pdf.size();
            } else {
                ++pos;
            }
        } else if (c == '/') {
            v.kind = Value::Kind::Name;
            ++pos;
            while (pos < m_pdf.size() && !isSpace(m_pdf.at(pos)) && !isDelimiter(m_pdf.at(pos)))
                ++pos;
            v.name = m_pdf.mid(v.begin + 1, pos - v.begin - 1);
        } else if (isDelimiter(c)) {
            failed = true;
            return v;
        } else {
            bool whole = false;
            const int number = word().toInt(&whole);
            if (whole) {
                v.kind = Value::Kind::Number;
                v.number = number;
                // "12 0 R" is a reference to object 12.
                const qsizetype after = pos;
                bool generation = false;
                word().toInt(&generation);
                if (generation && keyword("R")) {
                    v.kind = Value::Kind::Reference;
                } else {
                    pos = after;
                }
            }
        }
        v.end = pos;
        return v;
    }

private:
    const QByteArray &m_pdf;
};

class Document
{
public:
    explicit Document(const QByteArray &pdf)
        : m_pdf(pdf)
    { }

    // The cross-reference sections from the last one back, each entry kept from the newest.
    bool readCrossReferences()
    {
        const qsizetype start = m_pdf.lastIndexOf("startxref");
        if (start < 0)
            return false;
        Reader reader(m_pdf);
        reader.pos = start + 9;
        bool ok = false;
        qint64 at = reader.word().toLongLong(&ok);
        if (!ok)
            return false;
        QSet<qint64> seen;
        while (at >= 0) {
            if (seen.contains(at))
                return false;
            seen.insert(at);
            if (!readSection(at))
                return false;
        }
        return m_trailer.kind == Value::Kind::Dictionary;
    }

    // The object with that number, read where the cross-references put it.
    Value object(int number, Reader &reader) const
    {
        const auto at = m_offsets.constFind(number);
        if (at == m_offsets.constEnd() || *at < 0 || *at >= m_pdf.size())
            return {};
        reader.pos = *at;
        bool ok = false;
        if (reader.word().toInt(&ok) != number || !ok)
            return {};
        reader.word();
        if (!reader.keyword("obj"))
            return {};
        return reader.value();
    }

    // A value, or the object a reference leads to.
    Value resolve(const Value &value, Reader &reader) const
    {
        if (value.kind != Value::Kind::Reference)
            return value;
        return object(value.number, reader);
    }

    QByteArray text(const Value &value) const
    {
        return m_pdf.mid(value.begin, value.end - value.begin);
    }

    const Value &trailer() const { return m_trailer; }
    const QHash<int, qint64> &offsets() const { return m_offsets; }

private:
    // The section at at, and at then where the one before it starts (-1: none).
    bool readSection(qint64 &at)
    {
        Reader reader(m_pdf);
        reader.pos = at;
        if (!reader.keyword("xref"))
            return false;
        for (;;) {
            const qsizetype line = reader.pos;
            bool ok = false;
            const int first = reader.word().toInt(&ok);
            if (!ok) {
                reader.pos = line;
                break;
            }
            const int count = reader.word().toInt(&ok);
            if (!ok || count < 0)
                return false;
            for (int i = 0; i < count; ++i) {
                bool offsetOk = false;
                const qint64 offset = reader.word().toLongLong(&offsetOk);
                reader.word();
                const QByteArray kind = reader.word();
                if (!offsetOk || (kind != "n" && kind != "f"))
                    return false;
                if (kind == "n" && !m_offsets.contains(first + i))
                    m_offsets.insert(first + i, offset);
            }
        }
        if (!reader.keyword("trailer"))
            return false;
        const Value trailer = reader.value();
        if (reader.failed || trailer.kind != Value::Kind::Dictionary)
            return false;
        if (m_trailer.kind != Value::Kind::Dictionary)
            m_trailer = trailer;
        const Value *previous = trailer.find("Prev");
        at = previous && previous->kind == Value::Kind::Number ? previous->number : -1;
        return true;
    }

    const QByteArray &m_pdf;
    QHash<int, qint64> m_offsets;
    Value m_trailer;
};

// What a page takes from the nodes above it in the tree when it has none of its own.
const QByteArray Inheritable[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

// Every reference in a value, in the order they stand.
void referencesIn(const Value &value, std::vector<const Value *> &found)
{
    if (value.kind == Value::Kind::Reference)
        found.push_back(&value);
    for (const auto &entry : value.entries)
        referencesIn(entry.second, found);
    for (const Value &item : value.items)
        referencesIn(item, found);
}

} // namespace

std::optional<PdfPages> PdfPages::read(const QByteArray &pdf)
{
    if (!pdf.startsWith("%PDF-"))
        return std::nullopt;
    Document document(pdf);
    if (!document.readCrossReferences())
        return std::nullopt;
    Reader reader(pdf);
    const Value *size = document.trailer().find("Size");
    const Value *root = document.trailer().find("Root");
    if (!size || size->kind != Value::Kind::Number || !root)
        return std::nullopt;
    const Value catalog = document.resolve(*root, reader);
    const Value *tree = catalog.find("Pages");
    if (catalog.kind != Value::Kind::Dictionary || !tree)
        return std::nullopt;

    PdfPages pages;
    pages.m_pdf = pdf;
    pages.m_offsets = document.offsets();
    pages.m_size = size->number;
    for (const auto &[key, value] : catalog.entries)
        if (key != "Pages")
            pages.m_catalog.push_back({key, value.begin});
    for (const char *key : {"Info", "ID"})
        if (const Value *value = document.trailer().find(key))
            pages.m_trailer.push_back({key, value->begin});

    // The tree's leaves in order, each node met once at most: a loop in a damaged file ends.
    struct Node
    {
        Value reference;
        QHash<QByteArray, qsizetype> inherited;
    };
    std::vector<Node> stack {{*tree, {}}};
    QSet<int> met;
    while (!stack.empty()) {
        Node node = std::move(stack.back());
        stack.pop_back();
        if (node.reference.kind != Value::Kind::Reference || met.contains(node.reference.number))
            return std::nullopt;
        met.insert(node.reference.number);
        const Value dictionary = document.resolve(node.reference, reader);
        if (dictionary.kind != Value::Kind::Dictionary)
            return std::nullopt;
        const Value *type = dictionary.find("Type");
        const QByteArray kind = type  ? type->name
            : dictionary.find("Kids") ? QByteArray("Pages")
                                      : QByteArray("Page");
        for (const QByteArray &key : Inheritable)
            if (const Value *value = dictionary.find(key))
                node.inherited.insert(key, value->begin);
        if (kind == "Page") {
            std::vector<Entry> entries;
            for (const auto &[key, value] : dictionary.entries)
                if (key != "Parent")
                    entries.push_back({key, value.begin});
            for (const QByteArray &key : Inheritable)
                if (!dictionary.find(key) && node.inherited.contains(key))
                    entries.push_back({key, node.inherited.value(key)});
            pages.m_pageObjects.push_back(node.reference.number);
            pages.m_pages.push_back(std::move(entries));
        } else if (kind == "Pages") {
            pages.m_tree.insert(node.reference.number);
            const Value *kids = dictionary.find("Kids");
            const Value list = kids ? document.resolve(*kids, reader) : Value();
            if (list.kind != Value::Kind::Array)
                return std::nullopt;
            for (auto kid = list.items.rbegin(); kid != list.items.rend(); ++kid)
                stack.push_back({*kid, node.inherited});
        } else {
            return std::nullopt;
        }
    }
    if (pages.m_pages.empty())
        return std::nullopt;
    return pages;
}

QByteArray PdfPages::compose(const std::vector<int> &order) const
{
    const int tree = m_size;
    const int catalog = m_size + 1;
    const auto pageNumber = [&](std::size_t i) {
        return m_size + 2 + int(i);
    };
    // A reference to a page of the document leads to its first copy, or to nothing when it is
    // left out (a link to it, say); one to the old tree to nothing.
    QHash<int, QByteArray> replaced;
    for (const int object : m_tree)
        replaced.insert(object, "null");
    for (const int object : m_pageObjects)
        replaced.insert(object, "null");
    for (std::size_t i = order.size(); i-- > 0;)
        replaced.insert(m_pageObjects.at(order.at(i)), QByteArray::number(pageNumber(i)) + " 0 R");

    std::vector<int> wanted; // the document's objects the new one takes, as they are met
    QSet<int> taken;
    Reader reader(m_pdf);
    bool failed = false;
    // The text of the value at, its references as the new document has them.
    const auto valueAt = [&](qsizetype at, Value *parsed = nullptr) {
        reader.pos = at;
        Value value = reader.value();
        if (reader.failed) {
            failed = true;
            return QByteArray();
        }
        std::vector<const Value *> references;
        referencesIn(value, references);
        QByteArray text;
        qsizetype from = value.begin;
        for (const Value *reference : references) {
            text += m_pdf.mid(from, reference->begin - from);
            from = reference->end;
            const auto to = replaced.constFind(reference->number);
            if (to != replaced.constEnd()) {
                text += *to;
                continue;
            }
            text += m_pdf.mid(reference->begin, reference->end - reference->begin);
            if (!taken.contains(reference->number)) {
                taken.insert(reference->number);
                wanted.push_back(reference->number);
            }
        }
        text += m_pdf.mid(from, value.end - from);
        if (parsed)
            *parsed = std::move(value);
        return text;
    };
    const auto entries = [&](const std::vector<Entry> &list) {
        QByteArray text;
        for (const Entry &entry : list)
            text += '/' + entry.key + ' ' + valueAt(entry.at) + '\n';
        return text;
    };

    QByteArray out = m_pdf.left(m_pdf.indexOf('\n') + 1) + "%\xe2\xe3\xcf\xd3\n";
    QHash<int, qsizetype> offsets;
    const auto object = [&](int number, const QByteArray &text) {
        offsets.insert(number, out.size());
        out += QByteArray::number(number) + " 0 obj\n" + text + "\nendobj\n";
    };
    QByteArray kids;
    for (std::size_t i = 0; i < order.size(); ++i)
        kids += QByteArray::number(pageNumber(i)) + " 0 R ";
    object(tree,
        "<</Type /Pages\n/Count " + QByteArray::number(qsizetype(order.size())) + "\n/Kids ["
            + kids.trimmed() + "]>>");
    object(catalog, "<<" + entries(m_catalog) + "/Pages " + QByteArray::number(tree) + " 0 R>>");
    for (std::size_t i = 0; i < order.size(); ++i)
        object(pageNumber(i),
            "<<" + entries(m_pages.at(order.at(i))) + "/Parent " + QByteArray::number(tree)
                + " 0 R>>");
    const QByteArray trailer = entries(m_trailer);

    // The objects those lead to, and the ones these lead to in turn; a stream as it is.
    for (std::size_t next = 0; next < wanted.size() && !failed; ++next) {
        const int number = wanted.at(next);
        const auto at = m_offsets.constFind(number);
        if (at == m_offsets.constEnd())
            return QByteArray();
        reader.pos = *at;
        bool ok = false;
        if (reader.word().toInt(&ok) != number || !ok)
            return QByteArray();
        reader.word();
        if (!reader.keyword("obj"))
            return QByteArray();
        Value value;
        QByteArray text = valueAt(reader.pos, &value);
        reader.pos = value.end;
        if (reader.keyword("stream")) {
            const Value *length = value.find("Length");
            qsizetype data = reader.pos;
            if (m_pdf.mid(data, 2) == "\r\n")
                data += 2;
            else if (m_pdf.mid(data, 1) == "\n")
                data += 1;
            qsizetype end = -1;
            if (length && length->kind == Value::Kind::Number) {
                end = data + length->number;
            } else if (length && length->kind == Value::Kind::Reference) {
                Reader lengthReader(m_pdf);
                const auto where = m_offsets.constFind(length->number);
                if (where != m_offsets.constEnd()) {
                    lengthReader.pos = *where;
                    lengthReader.word();
                    lengthReader.word();
                    if (lengthReader.keyword("obj")) {
                        const Value resolved = lengthReader.value();
                        if (resolved.kind == Value::Kind::Number)
                            end = data + resolved.number;
                    }
                }
            }
            reader.pos = end;
            if (end < data || end > m_pdf.size() || !reader.keyword("endstream"))
                end = m_pdf.indexOf("endstream", data);
            if (end < 0)
                return QByteArray();
            text += "\nstream\n" + m_pdf.mid(data, end - data) + "\nendstream";
        }
        object(number, text);
    }
    if (failed)
        return QByteArray();

    int size = pageNumber(order.size());
    for (const int number : wanted)
        size = qMax(size, number + 1);
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int number = 1; number < size; ++number) {
        const auto at = offsets.constFind(number);
        out += at == offsets.constEnd()
            ? QByteArray("0000000000 00000 f \n")
            : QByteArray::number(*at).rightJustified(10, '0') + " 00000 n \n";
    }
    out += "trailer\n<</Size " + QByteArray::number(size) + "\n/Root " + QByteArray::number(catalog)
        + " 0 R\n" + trailer + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace host::printing
