// The style filter against the browser itself: styles made of the pieces that
// make a reader and a browser disagree (escapes, comments, strings cut short,
// blocks left open, at-rules, url() in its forms) are filtered, then read by
// the engine as a style sheet and as a style attribute. Nothing the engine
// reads may lay a layer over the page or load an address from the network.
#include "document/DocumentStyleFilter.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <random>

#include <gtest/gtest.h>

namespace {

class StyleGenerator
{
public:
    explicit StyleGenerator(unsigned seed)
        : m_random(seed)
    {
    }

    // Declarations with noise between and inside them, some in blocks.
    QString style()
    {
        QString out;
        for (int count = 1 + below(8); count > 0; --count) {
            const int kind = below(10);
            if (kind < 5)
                out += pick(Names) + noise() + QLatin1Char(':') + noise() + pick(Values) + noise() + pick(Ends);
            else if (kind < 7)
                out += pick(Preludes) + QLatin1Char('{');
            else if (kind < 8)
                out += QLatin1Char('}');
            else
                out += pick(Noise);
        }
        return below(2) ? "a{" + out : out;
    }

private:
    int below(int n) { return int(m_random() % unsigned(n)); }
    template<std::size_t N>
    QString pick(const char *const (&items)[N])
    {
        return QString::fromUtf8(items[below(int(N))]);
    }
    QString noise() { return below(6) == 0 ? pick(Noise) : (below(2) ? QStringLiteral(" ") : QString()); }

    static constexpr const char *Names[] = {
        "position", "posit\\69on", "POSITION", "z-index", "z-\\69ndex", "--v", "background", "content", "src",
        "cursor", "background-image",
    };
    static constexpr const char *Values[] = {
        "fixed", "f\\69xed", "f\\69 xed", "f\\69\r\nxed", "sticky", "absolute", "99999", "+1e3", "5", "-2000",
        "calc(1e9)", "var(--v)", "url(http://e.example/x)", "url(\"//e.example/y\")", "u\\72l(htt\\70://e.example/z)",
        "url(data:image/png,x)", "url(pic.png)", "image-set(\"http://e.example/s\" 1x)", "-webkit-image-set(url(https://e.example/w) 1x)",
        "image-set(var(--v) 1x)", "url( 'http://e.example/q' )", "red", "\"text\"",
    };
    static constexpr const char *Ends[] = {";", ";", ";", "", " !important;", "!important", "}", "\n"};
    static constexpr const char *Preludes[] = {"a", "a:hover", "@media all", "@supports (color: red)", "@font-face",
                                               ".x", "@import 'x.css'", "@\\69mport url(y.css)"};
    static constexpr const char *Noise[] = {
        "/*", "*/", "/**/", "\"", "'", "\\", "\\\n", "(", ")", "[", "]", ",", "\n", "\r\n", "\t", "-->", "@",
        "#", "%", "e", "-", "--", "{", "}", ";", "!", "url(", "\"x\ny\"",
    };

    std::mt19937 m_random;
};

} // namespace

TEST(DocumentStyleReadingTest, WhatTheEngineReadsAfterTheFilterLaysNoLayerAndLoadsNothing)
{
    StyleGenerator generator(7);
    QStringList written;
    QStringList styles;
    for (int i = 0; i < 3000; ++i) {
        written << generator.style();
        styles << DocumentStyleFilter::filtered(written.constLast());
    }
    ShownPreviewPane pane;
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.coordinator.loadHTML(QStringLiteral("<!DOCTYPE html><html><head><style>p {}</style></head><body><p>x</p></body></html>"));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 60000));

    // Each style as a sheet and as a style attribute of a document of its
    // own; every declaration the engine keeps, at any depth, is judged.
    const QString judge = QStringLiteral(
        "(function(list) {"
        "  var bad = [];"
        "  var allowedUrl = function(u) {"
        "    u = u.replace(/[\\t\\n\\r]/g, '').trim();"
        "    if (/^[\\/\\\\]{2}/.test(u)) return false;"
        "    var m = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(u);"
        "    return !m || /^(data|tallowpress)$/i.test(m[1]);"
        "  };"
        "  var judge = function(i, style, where) {"
        "    for (var k = 0; k < style.length; k++) {"
        "      var name = style[k], value = style.getPropertyValue(name);"
        "      if (name === 'position' && !/^(static|relative|absolute|inherit|initial|unset|revert|revert-layer)$/.test(value))"
        "        bad.push([i, where, name + ': ' + value]);"
        "      if (name === 'z-index' && !(/^(auto|inherit|initial|unset|revert|revert-layer)$/.test(value)"
        "          || (/^-?\\d+$/.test(value) && Math.abs(parseInt(value, 10)) <= 1000)))"
        "        bad.push([i, where, name + ': ' + value]);"
        // Every url( and image-set( that stands outside strings and is no
        // part of a name (a hash, an at-keyword, an ident).
        "      var quote = '';"
        "      for (var c = 0; c < value.length; c++) {"
        "        var ch = value[c];"
        "        if (quote) { if (ch === '\\\\') c++; else if (ch === quote) quote = ''; continue; }"
        "        if (ch === '\"' || ch === \"'\") { quote = ch; continue; }"
        "        if (c > 0 && /[\\w#@\\\\-]/.test(value[c - 1])) continue;"
        "        var rest = value.slice(c), m;"
        "        if ((m = /^url\\(\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|'((?:[^'\\\\]|\\\\.)*)'|([^)\\s]*))/.exec(rest))"
        "            && !allowedUrl(m[1] || m[2] || m[3] || ''))"
        "          bad.push([i, where, name + ': ' + value]);"
        "        if ((m = /^(?:-webkit-)?image-set\\(([^)]*)\\)/.exec(rest))) {"
        "          var strings = /\"((?:[^\"\\\\]|\\\\.)*)\"/g, s;"
        "          while ((s = strings.exec(m[1]))) if (!allowedUrl(s[1])) bad.push([i, where, name + ': ' + value]);"
        "        }"
        "      }"
        "    }"
        "  };"
        "  var walk = function(i, rules) {"
        "    for (var r = 0; r < rules.length; r++) {"
        "      var rule = rules[r];"
        "      if (rule.type === CSSRule.IMPORT_RULE) bad.push([i, 'sheet', rule.cssText]);"
        "      if (rule.style) judge(i, rule.style, 'sheet');"
        "      if (rule.cssRules) walk(i, rule.cssRules);"
        "    }"
        "  };"
        "  list.forEach(function(text, i) {"
        "    var doc = document.implementation.createHTMLDocument('');"
        "    var sheet = doc.createElement('style');"
        "    sheet.textContent = text;"
        "    doc.head.appendChild(sheet);"
        "    walk(i, sheet.sheet.cssRules);"
        "    var element = doc.createElement('div');"
        "    element.setAttribute('style', text);"
        "    judge(i, element.style, 'attribute');"
        "  });"
        "  return JSON.stringify(bad);"
        "})(%1)");
    const auto faults = [&](const QStringList &list) {
        const QString script = judge.arg(
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
        return QJsonDocument::fromJson(pane.evaluate(script).toString().toUtf8()).array();
    };
    // As written, the styles do what the filter is for (the test sees the real thing).
    EXPECT_GT(faults(written).size(), 150);
    const QJsonArray bad = faults(styles);
    for (const QJsonValue &entry : bad) {
        const QJsonArray e = entry.toArray();
        ADD_FAILURE() << "filtered: " << styles.at(e.at(0).toInt()).toStdString() << "\nread in the "
                      << e.at(1).toString().toStdString() << ": " << e.at(2).toString().toStdString();
    }
    EXPECT_TRUE(bad.isEmpty());
}
