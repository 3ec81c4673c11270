#pragma once

#include <QString>

// The content security policies of the pages the program makes. Scripts run
// only by a nonce drawn afresh for every page: whatever markup reaches a page
// (a sanitizer slip, markup that turns into another on a second parse), no
// script element without the nonce and no inline handler ever runs. No pinned
// page library evaluates strings as code, so no policy allows eval.
namespace PageSecurityPolicy {

// 128 random bits from the system's source, as Base64.
QString newNonce();

// The policy of a page served to one of the program's web views (preview,
// start page, PDF print page): images may come from the network, everything
// else only from the program's own scheme or the page itself.
QString servedPolicy(const QString &nonce);
// The same with the network closed: nothing remote, images included (the
// slides of a presentation).
QString servedOfflinePolicy(const QString &nonce);
// The policy of a page written out as a standalone file (exported HTML, the
// page opened in the browser): it carries everything it needs, so nothing but
// images may load from anywhere.
QString exportedPolicy(const QString &nonce);

// `policy` as a meta element, first in the page's head (or right after the
// document type when there is no head), so that it governs all that follows.
QString withPolicy(const QString &html, const QString &policy);

// `policy` as a meta element before anything else of the page but its
// document type (and blanks and comments before that): a page not made by
// the program cannot have markup read before it, such as a body started
// before its head, where a policy would count for nothing.
QString withPolicyAtStart(const QString &html, const QString &policy);

// Every plain "<script>" start tag of `html` outside the text from `from` to
// `to` (where a document's own markup stands) carries the nonce. The program
// writes its own script elements exactly so; the document's are removed by the
// sanitizer, and one that got through would stay without the nonce.
QString withScriptNonce(const QString &html, const QString &nonce, qsizetype from, qsizetype to);
// The same around the page's article: from its first "<article" start tag to
// its last "</article>" end tag (the text between is the document's). A page
// without an article is the program's own throughout.
QString withScriptNonceOutsideArticle(const QString &html, const QString &nonce);

// A page served to one of the program's views: the served policy and the
// nonce on the program's scripts, outside the article. A page that already
// carries the program's policy (one made to be saved) keeps its nonce.
QString securedServedPage(const QString &html);

} // namespace PageSecurityPolicy
