#pragma once
// A forward-only XML reader over a text: one node at a time, in document order. libxml2 stays
// behind this header; its own error output is kept for our log instead of going to stderr.
#include <memory>
#include <optional>
#include <string>

namespace engine {

class XmlReader {
public:
    // Kinds of node, numbered as the XML reader model numbers them.
    enum class NodeType {
        None = 0,
        Element = 1,
        Attribute = 2,
        Text = 3,
        CData = 4,
        EntityReference = 5,
        Entity = 6,
        ProcessingInstruction = 7,
        Comment = 8,
        Document = 9,
        DocumentType = 10,
        DocumentFragment = 11,
        Notation = 12,
        Whitespace = 13,
        SignificantWhitespace = 14,
        EndElement = 15,
        EndEntity = 16,
        XmlDeclaration = 17,
    };

    explicit XmlReader(std::string text);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Moves to the next node: 1 when there is one, 0 at the end of the document, -1 on an error
    // (see error()). After 0 or -1 every further call returns the same.
    int read();

    // The current node. Elements and their closing tags carry the element's name.
    std::string name() const;
    NodeType nodeType() const;
    bool isEmptyElement() const;
    // An attribute of the current element; nothing when it has none of that name.
    std::optional<std::string> attribute(const std::string& attributeName) const;

    // What went wrong, with the line where the parser found it; empty while all is well.
    const std::string& error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
