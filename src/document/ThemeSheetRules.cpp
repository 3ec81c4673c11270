#include "document/ThemeSheetRules.h"

namespace ThemeSheetRules {

namespace {

void end(CssWriter &w)
{
    w.close();
    w.text("\n\n");
}

} // namespace

void headingSizes(CssWriter &w, const DocumentTheme &theme)
{
    w.text("h1 { font-size: 2em; }\n"
           "h2 { font-size: 1.5em; }\n"
           "h3 { font-size: 1.25em; }\n"
           "h4 { font-size: 1.1em; }\n"
           "h5 { font-size: 1em; }\n"
           "h6 { font-size: 0.9em; color: ");
    w.text(theme.blockquoteTextColor);
    w.text("; }\n\n");
}

void code(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground)
{
    w.open("code");
    w.decl("font-family", theme.codeFontFamily);
    w.decl("font-size", "0.9em");
    w.decl("background-color", codeBackground);
    w.decl("color", theme.codeTextColor);
    w.decl("padding", "2px 6px");
    w.decl("border-radius", "4px");
    end(w);
}

void preformatted(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, Sheet sheet)
{
    w.open("pre");
    w.decl("background-color", codeBackground);
    w.decl("padding", "16px");
    w.decl("border-radius", "8px");
    w.decl("overflow-x", "auto");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    if (sheet == Sheet::print) {
        w.decl("page-break-inside", "avoid");
        w.decl("white-space", "pre-wrap");
        w.decl("word-wrap", "break-word");
    }
    end(w);

    w.open("pre code");
    w.decl("padding", "0");
    w.decl("background", "none");
    w.decl("font-size", "0.85em");
    if (sheet == Sheet::print)
        w.decl("white-space", "pre-wrap");
    end(w);
}

void blockquote(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground)
{
    w.open("blockquote");
    w.decl("border-left", QLatin1String("4px solid ") + theme.blockquoteBorderColor);
    w.decl("color", theme.blockquoteTextColor);
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    w.decl("padding", "8px 16px");
    w.decl("background-color", codeBackground);
    end(w);

    w.open("blockquote p:last-child");
    w.decl("margin-bottom", "0");
    end(w);
}

void lists(CssWriter &w, const DocumentTheme &theme)
{
    w.open("ul, ol");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    w.decl("padding-left", "24px");
    end(w);

    w.open("li");
    w.decl("margin-bottom", "4px");
    end(w);
}

void rule(CssWriter &w, const DocumentTheme &theme)
{
    w.open("hr");
    w.decl("border", "none");
    w.decl("border-top", QLatin1String("1px solid ") + theme.blockquoteBorderColor);
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing * 2));
    end(w);
}

void tables(CssWriter &w, const DocumentTheme &theme, Sheet sheet)
{
    w.open("table");
    w.decl("border-collapse", "collapse");
    w.decl("width", "100%");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    if (sheet == Sheet::print)
        w.decl("page-break-inside", "auto");
    end(w);

    w.open("th, td");
    w.decl("border", QLatin1String("1px solid ") + theme.tableBorderColor);
    w.decl("padding", "8px 12px");
    w.decl("text-align", "left");
    end(w);

    w.open("th");
    w.decl("background-color", theme.tableHeaderBackground);
    w.decl("font-weight", "600");
    end(w);
}

void image(CssWriter &w, Sheet sheet)
{
    w.open("img");
    w.decl("max-width", "100%");
    w.decl("height", "auto");
    if (sheet == Sheet::print)
        w.decl("page-break-inside", "avoid");
    end(w);
}

void taskList(CssWriter &w)
{
    w.open(".task-list-item");
    w.decl("list-style", "none");
    w.decl("margin-left", "-20px");
    end(w);

    w.open(".task-list-item input[type=\"checkbox\"]");
    w.decl("margin-right", "8px");
    end(w);
}

} // namespace ThemeSheetRules
