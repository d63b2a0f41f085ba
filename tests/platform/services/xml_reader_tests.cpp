/*
 * Drives XmlReader as a forward-only cursor: read returns 1 when it stands on a node, 0 at the end
 * of the document and -1 on an error, and the name, type and attributes describe the node it
 * stands on. Some tests collect the whole sequence through readAll and compare it, others step by
 * hand to inspect single nodes. Both final results are expected to repeat on further reads.
 */
#include "platform/services/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::XmlReader;
using NodeType = XmlReader::NodeType;

// The defaulted comparison lets a whole sequence of nodes be checked with one EXPECT_EQ.
struct Node {
    NodeType type;
    std::string name;
    bool operator==(const Node&) const = default;
};

// Reads to the end and returns the nodes handed over and the final read result.
std::pair<std::vector<Node>, int> readAll(XmlReader& reader) {
    std::vector<Node> nodes;
    int result = 0;
    while ((result = reader.read()) == 1) {
        nodes.push_back({reader.nodeType(), reader.name()});
    }
    return {nodes, result};
}

TEST(XmlReader, WalksNodesInDocumentOrder) {
    XmlReader reader(
        R"(<?xml version="1.0" encoding="utf-8"?><Raiz><A x="1" /><B>texto</B><!--c--></Raiz>)");
    const auto [nodes, result] = readAll(reader);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(reader.error().empty());
    // The XML declaration produces no node. The empty A appears once, without an EndElement, while
    // B has its text and its EndElement.
    const std::vector<Node> expected = {
        {NodeType::Element, "Raiz"},    {NodeType::Element, "A"},
        {NodeType::Element, "B"},       {NodeType::Text, "#text"},
        {NodeType::EndElement, "B"},    {NodeType::Comment, "#comment"},
        {NodeType::EndElement, "Raiz"},
    };
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(reader.read(), 0) << "the end stays the end";
}

TEST(XmlReader, AttributesOfTheCurrentNode) {
    XmlReader reader(R"(<R><J d="1,234.6" i="" esc="a&amp;b&quot;">x</J></R>)");
    ASSERT_EQ(reader.read(), 1);
    EXPECT_EQ(reader.attribute("d"), std::nullopt) << "the root has no attributes";
    ASSERT_EQ(reader.read(), 1);
    EXPECT_EQ(reader.name(), "J");
    EXPECT_FALSE(reader.isEmptyElement());
    // Attribute values are handed over as text: the comma stays, and no number is parsed.
    EXPECT_EQ(reader.attribute("d"), "1,234.6");
    EXPECT_EQ(reader.attribute("i"), "") << "present but empty differs from absent";
    // Entities are already decoded, so a&amp;b&quot; reads as a&b followed by a quotation mark.
    EXPECT_EQ(reader.attribute("esc"), "a&b\"");
    EXPECT_EQ(reader.attribute("D"), std::nullopt) << "names are case-sensitive";
    ASSERT_EQ(reader.read(), 1);  // the text
    ASSERT_EQ(reader.read(), 1);
    EXPECT_EQ(reader.nodeType(), NodeType::EndElement);
    EXPECT_EQ(reader.name(), "J");
    EXPECT_EQ(reader.attribute("d"), std::nullopt) << "a closing tag carries no attributes";
}

TEST(XmlReader, EmptyElementIsOneNode) {
    XmlReader reader(R"(<R><J a="1" /></R>)");
    ASSERT_EQ(reader.read(), 1);
    ASSERT_EQ(reader.read(), 1);
    EXPECT_EQ(reader.name(), "J");
    EXPECT_TRUE(reader.isEmptyElement());
    // No closing node follows the empty J, so this read already stands on the end of R.
    ASSERT_EQ(reader.read(), 1);
    EXPECT_EQ(reader.nodeType(), NodeType::EndElement);
    EXPECT_EQ(reader.name(), "R");
    EXPECT_EQ(reader.read(), 0);
}

TEST(XmlReader, ErrorsAreReportedWithTheirReason) {
    struct Case {
        const char* label;
        std::string text;
    };
    // The last case gives its length, 3 + 1 + 4 = 8 bytes, because a string built from the bare
    // literal would stop at the zero byte and hold only the opening tag.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not XML", "isto não é XML"},
        {"unclosed", "<R><J a=\"1\" />"},
        {"mismatched", "<R></S>"},
        {"bad attribute", "<R a=1 />"},
        {"two roots", "<R /><S />"},
        {"nul byte", std::string("<R>\0</R>", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        XmlReader reader(c.text);
        const auto [nodes, result] = readAll(reader);
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(reader.error().empty());
        EXPECT_EQ(reader.read(), -1) << "an error stays an error";
        // After an error the reader no longer shows the last good node: name, type and attributes
        // read as if there were none.
        EXPECT_EQ(reader.name(), "");
        EXPECT_EQ(reader.nodeType(), NodeType::None);
        EXPECT_EQ(reader.attribute("a"), std::nullopt);
    }
}

TEST(XmlReader, NodesBeforeALateErrorAreHandedOver) {
    // Streaming: in a long text, what precedes the fault is read before the fault is reported.
    std::string text = "<R>";
    for (int i = 0; i < 2000; ++i) {
        text += "<J a=\"" + std::to_string(i) + "\" />\n";
    }
    text += "</X>";
    XmlReader reader(text);
    int elements = 0;
    int result = 0;
    while ((result = reader.read()) == 1) {
        elements += reader.name() == "J" ? 1 : 0;
    }
    EXPECT_EQ(result, -1);
    // Only some elements are required, since how many come before the error depends on how far
    // ahead the text is parsed.
    EXPECT_GT(elements, 0);
    EXPECT_NE(reader.error().find("line 2001"), std::string::npos) << reader.error();
}

TEST(XmlReader, ExternalEntitiesAreNotFetched) {
    XmlReader reader(
        "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<R a=\"&x;\">&x;</R>");
    std::string texts;
    while (reader.read() == 1) {
        if (reader.nodeType() == NodeType::Text) {
            texts += reader.name();
        }
    }
    EXPECT_EQ(texts.find("root"), std::string::npos);
}

}  // namespace
