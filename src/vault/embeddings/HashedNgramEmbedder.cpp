#include "vault/embeddings/HashedNgramEmbedder.h"

#include <QTextBoundaryFinder>

#include <libstemmer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Weights of the three kinds of feature: a shared stem says most, a shared pair
// of stems a little more on top, shared fragments of stems (which catch forms
// the stemmer leaves apart) less.
constexpr float StemWeight = 1.0f;
constexpr float PairWeight = 0.6f;
constexpr float GramWeight = 0.2f;
// Only a text's strongest features are kept: a long note otherwise spreads its
// weight so thin that no short query reaches it, and the many weak features of
// two long unrelated notes add up to a spurious likeness.
constexpr int KeptFeatures = 28;
// Components each feature is spread over: with 256 components collisions
// between unrelated features are certain; spread thin, no single collision
// can lift an unrelated pair near the minimum score.
constexpr int ComponentsPerFeature = 6;
// Component 0 holds the same value in every vector: the floor of every score,
// so that a short query sharing one strong stem with a note clears the
// callers' minimum while unrelated texts (sharing nothing) stay well below it.
constexpr float ConstantComponent = 0.28f;

const std::unordered_set<std::string> &stopWords()
{
    static const std::unordered_set<std::string> words = {
        "a", "about", "above", "after", "again", "against", "all", "also", "am", "an", "and", "any", "are",
        "as", "at", "be", "because", "been", "before", "being", "below", "between", "both", "but", "by",
        "can", "could", "did", "do", "does", "doing", "don't", "down", "during", "each", "even", "ever",
        "every", "few", "for", "from", "further", "get", "gets", "got", "had", "has", "have", "having", "he",
        "her", "here", "hers", "herself", "him", "himself", "his", "how", "however", "i", "if", "in", "into",
        "is", "it", "it's", "its", "itself", "just", "let", "like", "many", "may", "me", "might", "more",
        "most", "much", "must", "my", "myself", "no", "nor", "not", "now", "of", "off", "on", "once", "one",
        "only", "or", "other", "our", "ours", "ourselves", "out", "over", "own", "same", "shall", "she",
        "should", "so", "some", "such", "than", "that", "that's", "the", "their", "theirs", "them",
        "themselves", "then", "there", "these", "they", "this", "those", "through", "to", "too", "under",
        "until", "up", "us", "very", "was", "we", "were", "what", "when", "where", "which", "while", "who",
        "whom", "why", "will", "with", "would", "you", "your", "yours", "yourself", "yourselves", "i'm",
        "i've", "we're", "you're", "isn't", "aren't", "wasn't", "weren't", "won't", "can't", "doesn't",
        "didn't", "there's", "what's", "yet", "still", "well", "make", "makes", "made", "use", "used",
        "using", "way", "new", "two", "three", "first", "often", "less", "see", "take", "keep", "want",
    };
    return words;
}

// Snowball stemmers are not thread-safe: one per thread, made on first use.
struct ThreadStemmer
{
    sb_stemmer *stemmer = sb_stemmer_new("english", "UTF_8");
    ~ThreadStemmer() { sb_stemmer_delete(stemmer); }
};

std::string stemOf(const std::string &word)
{
    thread_local ThreadStemmer local;
    if (!local.stemmer)
        return word;
    const sb_symbol *stemmed = sb_stemmer_stem(local.stemmer, reinterpret_cast<const sb_symbol *>(word.data()),
                                               int(word.size()));
    if (!stemmed)
        return word;
    return std::string(reinterpret_cast<const char *>(stemmed), std::size_t(sb_stemmer_length(local.stemmer)));
}

bool isWordSegment(QStringView segment)
{
    return std::any_of(segment.begin(), segment.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

std::vector<std::string> stemList(const QString &text)
{
    QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    folded.replace(QChar(0x2019), QLatin1Char('\''));
    std::vector<std::string> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, folded);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        const QStringView segment = QStringView(folded).mid(start, end - start);
        start = end;
        if (!isWordSegment(segment))
            continue;
        const std::string word = segment.toUtf8().toStdString();
        if (word.size() < 2 || stopWords().count(word))
            continue;
        std::string stem = stemOf(word);
        if (!stem.empty())
            result.push_back(std::move(stem));
    }
    return result;
}

std::uint64_t mix(std::uint64_t x)
{
    // The splitmix64 finaliser: spreads FNV's weak low bits over the whole word.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

struct FeatureCount
{
    float weight = 0;
    int count = 0;
    int first = 0;
};

using FeatureMap = std::unordered_map<std::uint64_t, FeatureCount>;

constexpr std::uint64_t FnvOffset = 0xcbf29ce484222325ULL;

std::uint64_t fnv(std::uint64_t hash, std::string_view bytes)
{
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The feature's hash is stableHash(kind + parts...), computed without
// building the string.
void addFeature(FeatureMap &features, char kind, std::initializer_list<std::string_view> parts, float weight,
                int position)
{
    std::uint64_t hash = fnv(FnvOffset, std::string_view(&kind, 1));
    for (std::string_view part : parts)
        hash = fnv(hash, part);
    FeatureCount &feature = features[mix(hash)];
    if (feature.count++ == 0) {
        feature.weight = weight;
        feature.first = position;
    }
}

// Byte ranges of the code points of a UTF-8 text, so that n-grams never cut a
// character in half.
std::vector<std::size_t> codePointStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

float roundToSignificantDigits(double value, int digits)
{
    if (value == 0 || !std::isfinite(value))
        return 0;
    const double scale = std::pow(10.0, digits - 1 - int(std::floor(std::log10(std::fabs(value)))));
    return float(std::round(value * scale) / scale);
}

} // namespace

QString HashedNgramEmbedder::identifier()
{
    return QStringLiteral("tallowpress-hashed-ngram-v1");
}

std::uint64_t HashedNgramEmbedder::stableHash(std::string_view bytes)
{
    return mix(fnv(FnvOffset, bytes));
}

QStringList HashedNgramEmbedder::stems(const QString &text)
{
    QStringList result;
    for (const std::string &stem : stemList(text))
        result.append(QString::fromStdString(stem));
    return result;
}

std::optional<QList<float>> HashedNgramEmbedder::embed(const QString &text) const
{
    const std::vector<std::string> stems = stemList(text);
    if (stems.empty())
        return std::nullopt;

    FeatureMap features;
    features.reserve(stems.size() * 16);
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const std::string &stem = stems[i];
        addFeature(features, 'w', {stem}, StemWeight, int(i));
        if (i + 1 < stems.size())
            addFeature(features, 'p', {stem, "\x1f", stems[i + 1]}, PairWeight, int(i));
        const std::string marked = '<' + stem + '>';
        const std::vector<std::size_t> starts = codePointStarts(marked);
        const std::size_t length = starts.size() - 1;
        for (std::size_t n = 3; n <= 5; ++n) {
            for (std::size_t from = 0; from + n <= length; ++from)
                addFeature(features, 'g', {std::string_view(marked).substr(starts[from], starts[from + n] - starts[from])},
                           GramWeight, int(i));
        }
    }

    struct Weighted
    {
        std::uint64_t hash;
        float value;
        int first;
    };
    std::vector<Weighted> weighted;
    weighted.reserve(features.size());
    for (const auto &[hash, feature] : features)
        weighted.push_back({hash, feature.weight * (1.0f + std::log(float(feature.count))), feature.first});
    // Among equally strong features the earlier ones win (a title and the
    // opening lines say most about a note); then the hash, so the kept set
    // never depends on the map's order.
    const auto stronger = [](const Weighted &a, const Weighted &b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.first != b.first ? a.first < b.first : a.hash < b.hash;
    };
    if (weighted.size() > std::size_t(KeptFeatures)) {
        std::nth_element(weighted.begin(), weighted.begin() + KeptFeatures, weighted.end(), stronger);
        weighted.resize(KeptFeatures);
    }

    std::vector<double> sums(Dimension, 0.0);
    for (const Weighted &feature : weighted) {
        std::uint64_t hash = feature.hash;
        for (int k = 0; k < ComponentsPerFeature; ++k) {
            const int index = 1 + int(hash % (Dimension - 1));
            const double sign = (hash >> 63) ? -1.0 : 1.0;
            sums[std::size_t(index)] += sign * feature.value / std::sqrt(double(ComponentsPerFeature));
            hash = mix(hash + 0x9e3779b97f4a7c15ULL);
        }
    }
    double norm = 0;
    for (double value : sums)
        norm += value * value;
    norm = std::sqrt(norm);
    if (norm <= 0)
        return std::nullopt;
    for (double &value : sums)
        value /= norm;
    sums[0] = ConstantComponent;
    const double total = std::sqrt(1.0 + double(ConstantComponent) * ConstantComponent);

    QList<float> vector(Dimension);
    for (int i = 0; i < Dimension; ++i)
        vector[i] = roundToSignificantDigits(sums[std::size_t(i)] / total, 3);
    return vector;
}
