/*
 * Reads a CSS sheet into ranked rules and colours highlighted text with them. fromStyleSheet()
 * strips the comments, walks the sheet block by block and stores one Rule for each selector that
 * can match a token element, then works out the root's look from the finished rules. apply() asks
 * resolve() for one look per path and gives it to the runs. resolve() first adds class names
 * through inVocabulary(), then lets lookOf() lay the matching rules over the look of the parent
 * path, so parents must come before children.
 */
#include "platform/HighlightTheme.h"

#include <QRegularExpression>

namespace {

// Copies the stretches between comments and puts nothing in their place. A comment that never
// closes swallows the rest of the sheet.
QString withoutComments(QStringView css)
{
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        const qsizetype open = css.indexOf(u"/*", i);
        if (open < 0) {
            out += css.mid(i);
            break;
        }
        out += css.mid(i, open - i);
        const qsizetype close = css.indexOf(u"*/", open + 2);
        if (close < 0)
            break;
        i = close + 2;
    }
    return out;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

// One selector of a rule's selector list, as its compounds' classes
// (outermost first); none when it can never match a token element.
std::optional<QVector<QStringList>> parseSelector(QStringView selector)
{
    QVector<QStringList> compounds;
    QStringList current;
    bool inCompound = false;
    // Tells whether the compound that ended last, the one that stands for the element itself,
    // named a class; the check after the loop needs it.
    bool lastHasClasses = false;
    // Called at every space and ">", so " > " calls it three times. Only the first call finds a
    // compound open; the others must leave lastHasClasses alone.
    auto endCompound = [&] {
        if (!inCompound)
            return;
        lastHasClasses = !current.isEmpty();
        // Element names alone ("pre code.hljs") constrain nothing we can see.
        if (!current.isEmpty())
            compounds.append(current);
        current.clear();
        inCompound = false;
    };
    qsizetype i = 0;
    while (i < selector.size()) {
        const QChar c = selector[i];
        if (c.isSpace() || c == u'>') {
            // Child and descendant combinators are treated alike: token
            // elements that style themselves by their parent are direct children anyway.
            endCompound();
            ++i;
        } else if (c == u'.') {
            qsizetype j = i + 1;
            while (j < selector.size() && isIdentifierChar(selector[j]))
                ++j;
            if (j == i + 1)
                return std::nullopt;
            // The compound stays open after a class, so ".hljs-title.class_" gathers both names in
            // one compound, while a space between them would make two.
            current.append(selector.mid(i + 1, j - i - 1).toString());
            inCompound = true;
            i = j;
        } else if (c.isLetter() || c == u'*') {
            // An element name or "*" is read over and only marks a compound as begun: "pre
            // code.hljs" ends up as the single compound "hljs".
            qsizetype j = i + 1;
            while (j < selector.size() && isIdentifierChar(selector[j]))
                ++j;
            inCompound = true;
            i = j;
        } else {
            // Pseudo-classes, attributes, ids and sibling combinators describe
            // elements and states that highlighted code never has.
            return std::nullopt;
        }
    }
    endCompound();
    // A selector that ends in a bare element is refused. Without this check ".hljs a" would be
    // left with the compound "hljs" alone and would style the root instead of an element inside
    // it.
    if (compounds.isEmpty() || !lastHasClasses)
        return std::nullopt;
    return compounds;
}

// Reduces a weight to bold or not: 600 and up is bold, so "700" gives true and "500" false. Any
// other word gives none, which leaves the inherited weight in place.
std::optional<bool> parseWeight(QStringView value)
{
    if (value == u"bold" || value == u"bolder")
        return true;
    if (value == u"normal" || value == u"lighter")
        return false;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (ok)
        return number >= 600;
    return std::nullopt;
}

// The prefix test also takes an oblique with an angle, such as "oblique 10deg". Unknown words give
// none and leave the slant inherited.
std::optional<bool> parseSlant(QStringView value)
{
    if (value == u"italic" || value.startsWith(u"oblique"))
        return true;
    if (value == u"normal")
        return false;
    return std::nullopt;
}

// The colour among the parts of a "background" shorthand ("#fff url(x.png)").
QColor backgroundColorOf(QStringView value)
{
    // The function alternative comes first, so "rgb(1, 2, 3)" stays in one part despite its
    // spaces; everything else is cut at white space. An hsl() value is kept whole too, but yields
    // no colour because parseColor() does not read it.
    static const QRegularExpression part(QStringLiteral(R"((?:rgba?|hsla?)\([^)]*\)|[^\s]+)"));
    auto it = part.globalMatch(value);
    while (it.hasNext()) {
        const QColor color = HighlightTheme::parseColor(it.next().capturedView());
        if (color.isValid())
            return color;
    }
    return {};
}

// Gives the share from 0 to 1, or -1 when the text is no number. Clamping makes -1 unmistakable:
// "-5" gives 0 and "300" on a scale of 255 gives 1. A percentage ignores the scale, so "50%" is
// 0.5 for a colour and for alpha alike.
double channel(QStringView text, double scale)
{
    text = text.trimmed();
    bool ok = false;
    if (text.endsWith(u'%')) {
        const double percent = text.chopped(1).toDouble(&ok);
        return ok ? std::clamp(percent / 100.0, 0.0, 1.0) : -1;
    }
    const double number = text.toDouble(&ok);
    return ok ? std::clamp(number / scale, 0.0, 1.0) : -1;
}

QColor parseRgbFunction(QStringView value)
{
    const qsizetype open = value.indexOf(u'(');
    const qsizetype close = value.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {};
    // Commas, spaces and the slash all separate, so "1, 2, 3" gives three parts and "1 2 3 / 50%"
    // four, the last being alpha.
    static const QRegularExpression separators(QStringLiteral(R"([\s,/]+)"));
    const QStringList parts =
        value.mid(open + 1, close - open - 1).trimmed().toString().split(separators, Qt::SkipEmptyParts);
    if (parts.size() != 3 && parts.size() != 4)
        return {};
    const double r = channel(parts[0], 255), g = channel(parts[1], 255), b = channel(parts[2], 255);
    const double a = parts.size() == 4 ? channel(parts[3], 1) : 1;
    if (r < 0 || g < 0 || b < 0 || a < 0)
        return {};
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor parseHexColor(QStringView digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return {};
    // Multiplying by 17 doubles a hex digit, as the short forms ask: f becomes 15 * 17 = 255 and 8
    // becomes 136, which is 0x88.
    auto nibble = [&](int shift) { return int((value >> shift) & 0xf) * 17; };
    auto byte = [&](int shift) { return int((value >> shift) & 0xff); };
    // The number of digits decides the form, and lengths such as 5 give no colour. CSS puts alpha
    // last, whereas QColor's own eight-digit names put it first, so these values are taken apart
    // here rather than passed to QColor.
    switch (digits.size()) {
    case 3: return QColor(nibble(8), nibble(4), nibble(0));
    case 4: return QColor(nibble(12), nibble(8), nibble(4), nibble(0));
    case 6: return QColor(byte(16), byte(8), byte(0));
    case 8: return QColor(byte(24), byte(16), byte(8), byte(0));
    default: return {};
    }
}

} // namespace

QColor HighlightTheme::parseColor(QStringView value)
{
    const QString text = value.trimmed().toString().toLower();
    if (text.startsWith(u'#'))
        return parseHexColor(QStringView(text).mid(1));
    if (text.startsWith(u"rgb(") || text.startsWith(u"rgba("))
        return parseRgbFunction(text);
    // QColor knows "transparent" as a valid name, so it has to be caught before the name check, or
    // it would count as a declared colour. The empty test must come before front().
    if (text == u"transparent" || text.isEmpty() || !text.front().isLetter())
        return {};
    if (!QColor::isValidColorName(text))
        return {};
    return QColor::fromString(text);
}

HighlightTheme HighlightTheme::fromStyleSheet(QStringView css, Vocabulary vocabulary)
{
    // Comments have to go first, since a brace or semicolon inside one would mislead the searches
    // below.
    const QString text = withoutComments(css);
    HighlightTheme theme;
    theme.m_vocabulary = vocabulary;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'{', i);
        if (open < 0)
            break;
        QStringView prelude = QStringView(text).mid(i, open - i);
        if (const qsizetype semicolon = prelude.lastIndexOf(u';'); semicolon >= 0)
            prelude = prelude.mid(semicolon + 1); // after an @import or @charset
        prelude = prelude.trimmed();
        if (prelude.startsWith(u'@')) {
            // Media queries and the like: skip the whole nested block.
            int depth = 0;
            qsizetype j = open;
            // Counting starts at the block's own brace: depth is 1 there, goes to 2 and back for
            // each rule inside, and reaches 0 at the brace that ends the block. When none does, j
            // stops at the end of the text and the outer loop ends too.
            for (; j < text.size(); ++j) {
                if (text[j] == u'{')
                    ++depth;
                else if (text[j] == u'}' && --depth == 0)
                    break;
            }
            i = j + 1;
            continue;
        }
        // Plain rules do not nest, so the next closing brace ends this one. A last rule without it
        // is dropped.
        const qsizetype close = text.indexOf(u'}', open);
        if (close < 0)
            break;
        Declarations declarations;
        const QStringView body = QStringView(text).mid(open + 1, close - open - 1);
        for (QStringView declaration : body.split(u';')) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            const QString property = declaration.left(colon).trimmed().toString().toLower();
            QString value = declaration.mid(colon + 1).trimmed().toString();
            // The mark is only cut off so that the value can be read; it does not raise the rule's
            // rank.
            value.remove(QStringLiteral("!important"));
            value = value.trimmed();
            if (property == u"color") {
                // A value that is no colour is passed over, so an earlier valid colour in the same
                // block stays.
                if (const QColor color = parseColor(value); color.isValid())
                    declarations.foreground = color;
            } else if (property == u"background" || property == u"background-color") {
                if (const QColor color = backgroundColorOf(value); color.isValid())
                    declarations.background = color;
            } else if (property == u"font-weight") {
                declarations.bold = parseWeight(value.toLower());
            } else if (property == u"font-style") {
                declarations.italic = parseSlant(value.toLower());
            }
        }
        // A rule that sets none of the four properties could never change a look. Leaving it out
        // also keeps hasRules() false for a sheet that has nothing else.
        const bool declaresSomething = declarations.foreground || declarations.background
                                       || declarations.bold || declarations.italic;
        if (declaresSomething) {
            // Each selector of the list becomes a rule of its own with the same declarations. One
            // that cannot be used is left out alone: ".hljs-link, a:hover" still gives the first.
            for (QStringView selector : prelude.split(u',')) {
                const auto compounds = parseSelector(selector.trimmed());
                if (!compounds)
                    continue;
                Rule rule;
                rule.compounds = *compounds;
                // The rank is the number of classes in all compounds: 1 for ".hljs-keyword", 2 for
                // ".hljs-title.class_" and also 2 for ".hljs-meta .hljs-string". Element names add
                // nothing.
                for (const QStringList &compound : *compounds)
                    rule.specificity += int(compound.size());
                rule.declarations = declarations;
                theme.m_rules.append(rule);
            }
        }
        i = close + 1;
    }

    // A fresh HighlightScopes holds just the "hljs" root path. All rules must be stored by now,
    // because lookOf() reads m_rules; black stays as the text colour if none of them sets one.
    const QVector<HighlightScopes::Path> rootOnly = HighlightScopes().paths;
    Look initial;
    initial.foreground = QColor(Qt::black);
    theme.m_root = theme.lookOf(rootOnly, 0, initial);
    // The root's background is the code area's, not a token's.
    theme.m_background = theme.m_root.background;
    // Paths inherit from m_root, so a background left here would be repeated on every token; it
    // has to be copied to m_background first.
    theme.m_root.background = QColor();
    return theme;
}

// Matches from the innermost compound outwards. For ".hljs-meta .hljs-string" the path itself must
// have "hljs-string", then the parents are climbed until one has "hljs-meta". Taking the nearest
// fitting ancestor is enough, since it leaves the most ancestors for the compounds still to come.
bool HighlightTheme::matches(const Rule &rule, const QVector<HighlightScopes::Path> &paths, int path) const
{
    auto contains = [&](int at, const QStringList &compound) {
        const QStringList &classes = paths[at].classes;
        for (const QString &name : compound) {
            if (!classes.contains(name))
                return false;
        }
        return true;
    };
    // parseSelector() never returns an empty list, so there is a last compound to test.
    int k = int(rule.compounds.size()) - 1;
    if (!contains(path, rule.compounds[k]))
        return false;
    int ancestor = paths[path].parent;
    for (--k; k >= 0; --k) {
        while (ancestor >= 0 && !contains(ancestor, rule.compounds[k]))
            ancestor = paths[ancestor].parent;
        if (ancestor < 0)
            return false;
        // Steps past the ancestor just used, so that one element cannot stand for two compounds.
        ancestor = paths[ancestor].parent;
    }
    return true;
}

HighlightTheme::Look HighlightTheme::lookOf(const QVector<HighlightScopes::Path> &paths, int path,
                                             const Look &inherited) const
{
    Look look = inherited;
    // Each property has its own rank, starting below any rule's, so the first matching declaration
    // replaces the inherited value. A two-class rule that sets only the colour does not keep a
    // one-class rule from setting the weight.
    int foregroundRank = -1, backgroundRank = -1, boldRank = -1, italicRank = -1;
    // Rules come in sheet order, so ">=" lets the later of two equal rules win.
    for (const Rule &rule : m_rules) {
        if (!matches(rule, paths, path))
            continue;
        const Declarations &d = rule.declarations;
        auto take = [&rule](const auto &declared, auto &property, int &rank) {
            if (declared && rule.specificity >= rank) {
                property = *declared;
                rank = rule.specificity;
            }
        };
        take(d.foreground, look.foreground, foregroundRank);
        take(d.background, look.background, backgroundRank);
        take(d.bold, look.bold, boldRank);
        take(d.italic, look.italic, italicRank);
    }
    return look;
}

// Adds the newer class names beside the older ones and removes none, so rules for either still
// match. The order and number of paths stay as they are, which resolve() and the runs' path
// numbers depend on.
QVector<HighlightScopes::Path> HighlightTheme::inVocabulary(const QVector<HighlightScopes::Path> &paths) const
{
    if (m_vocabulary == Vocabulary::Classic)
        return paths;
    QVector<HighlightScopes::Path> mapped = paths;
    for (HighlightScopes::Path &path : mapped) {
        QStringList &classes = path.classes;
        // A title inside "hljs-class" gains "class_", so that ".hljs-title.class_" matches it. The
        // parent test keeps the root, whose parent is -1, from being used as an index.
        if (classes.contains(u"hljs-title") && path.parent >= 0) {
            const QStringList &parent = paths[path.parent].classes;
            if (parent.contains(u"hljs-class"))
                classes.append(QStringLiteral("class_"));
            else if (parent.contains(u"hljs-function"))
                classes.append(QStringLiteral("function_"));
        }
        if (classes.contains(u"hljs-meta-string"))
            classes.append(QStringLiteral("hljs-string"));
        if (classes.contains(u"hljs-meta-keyword"))
            classes.append(QStringLiteral("hljs-keyword"));
    }
    return mapped;
}

QVector<HighlightTheme::Look> HighlightTheme::resolve(const QVector<HighlightScopes::Path> &given) const
{
    const QVector<HighlightScopes::Path> paths = inVocabulary(given);
    QVector<Look> looks;
    looks.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        // Parents are interned before their children, so their looks are ready.
        looks.append(i == 0 || paths[i].parent < 0 ? m_root : lookOf(paths, i, looks[paths[i].parent]));
    }
    return looks;
}

HighlightedText HighlightTheme::apply(const HighlightScopes &scopes) const
{
    const QVector<Look> looks = resolve(scopes.paths);
    HighlightedText result;
    result.text = scopes.text;
    result.runs.reserve(scopes.runs.size());
    for (const HighlightScopes::Run &run : scopes.runs) {
        if (run.length <= 0)
            continue;
        const Look &look = looks[run.path];
        const HighlightRun next{run.start, run.length, look.foreground, look.background, look.bold, look.italic};
        // Different paths can look the same, for instance two tokens for which the sheet has no
        // rule. Runs of length 4 at 0 and length 3 at 4 then become one of length 7, as
        // HighlightedText promises.
        if (!result.runs.isEmpty() && result.runs.last().end() == next.start
            && result.runs.last().sameLookAs(next)) {
            result.runs.last().length += next.length;
        } else {
            result.runs.append(next);
        }
    }
    return result;
}
