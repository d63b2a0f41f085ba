/*
 * Steps through an XML text with libxml2's pull parser: the constructor takes over the text and
 * opens a reader on it, read() moves from node to node, and the accessors answer for the node it
 * stands on. One state value ties them together: it is 1 while nodes come and turns to 0 or -1 for
 * good, after which the node accessors give empty answers. A constructor that fails leaves the
 * state at -1 with a reason, so the first read() reports it.
 */
#include "platform/services/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>

namespace engine {

namespace {

// The parser's messages usually end in a newline, which would split a log line. A null message
// gives an empty string.
std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string fromXml(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

struct XmlReader::Impl {
    // The reader may go on reading from this buffer, so it stays unchanged for as long as the
    // reader lives.
    std::string text;
    xmlTextReaderPtr reader = nullptr;
    std::string error;
    // 1 while nodes come, then 0 (end) or -1 (error) for good.
    int state = 1;

    bool onNode() const { return reader && state == 1; }

    // libxml2 reports through this callback instead of printing; the first error is kept.
    static void record(void* owner, xmlErrorPtr failure) {
        auto* self = static_cast<Impl*>(owner);
        // Later errors are often mere consequences of the first, so they are dropped once one is
        // held.
        if (!failure || failure->level == XML_ERR_WARNING || !self->error.empty()) {
            return;
        }
        self->error = "line " + std::to_string(failure->line) + ": " + trimmed(failure->message);
    }

    void fail(std::string why) {
        error = std::move(why);
        state = -1;
    }
};

XmlReader::XmlReader(std::string text) : impl_(std::make_unique<Impl>()) {
    impl_->text = std::move(text);
    if (impl_->text.empty()) {
        impl_->fail("empty document");
        return;
    }
    // The length is passed on as an int, and a larger size would not survive the cast.
    if (impl_->text.size() > static_cast<size_t>(INT_MAX)) {
        impl_->fail("document too large");
        return;
    }
    xmlInitParser();
    // No network and no external DTD: the text is all there is to read.
    impl_->reader = xmlReaderForMemory(impl_->text.data(), static_cast<int>(impl_->text.size()),
                                       nullptr, nullptr, XML_PARSE_NONET);
    if (!impl_->reader) {
        impl_->fail("cannot start the XML reader");
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(impl_->reader, &Impl::record, impl_.get());
}

XmlReader::~XmlReader() {
    if (impl_->reader) {
        xmlFreeTextReader(impl_->reader);
    }
}

int XmlReader::read() {
    if (impl_->state != 1) {
        return impl_->state;
    }
    const int result = xmlTextReaderRead(impl_->reader);
    if (result < 0) {
        impl_->state = -1;
        // The callback's message has the line number and wins; this text only fills in when none
        // was recorded.
        if (impl_->error.empty()) {
            impl_->error = "malformed XML";
        }
    } else {
        impl_->state = result > 0 ? 1 : 0;
    }
    return impl_->state;
}

std::string XmlReader::name() const {
    return impl_->onNode() ? fromXml(xmlTextReaderConstName(impl_->reader)) : std::string();
}

XmlReader::NodeType XmlReader::nodeType() const {
    if (!impl_->onNode()) {
        return NodeType::None;
    }
    const int type = xmlTextReaderNodeType(impl_->reader);
    return type < 0 ? NodeType::None : static_cast<NodeType>(type);
}

bool XmlReader::isEmptyElement() const {
    // The call gives -1 on failure, which counts as not empty. `<a/>` is empty and no closing node
    // follows it, while `<a></a>` is not and has one.
    return impl_->onNode() && xmlTextReaderIsEmptyElement(impl_->reader) == 1;
}

std::optional<std::string> XmlReader::attribute(const std::string& attributeName) const {
    // libxml2 answers for a closing tag with its element's attributes; a closing tag has none.
    if (nodeType() != NodeType::Element) {
        return std::nullopt;
    }
    xmlChar* value = xmlTextReaderGetAttribute(
        impl_->reader, reinterpret_cast<const xmlChar*>(attributeName.c_str()));
    if (!value) {
        return std::nullopt;
    }
    std::string result = fromXml(value);
    // The value is the caller's own copy from libxml2's allocator, so it goes back through
    // xmlFree.
    xmlFree(value);
    return result;
}

const std::string& XmlReader::error() const {
    return impl_->error;
}

}  // namespace engine
