#include "tests/webhook/hook_receiver.h"

#include "webhook/messages.h"
#include "webhook/webhook_address.h"
#include "webhook/webhook_poster.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

namespace vantor::webhook {
namespace {

using test::HookReceiver;

TEST(WebhookAddress, OnlyHttpsLeavesTheMachine) {
    struct Case {
        const char* url;
        bool allowed;
        const char* masked;
    } cases[] = {
        {"https://discord.com/api/webhooks/1/TOKEN", true, "https://discord.com/****"},
        {"http://127.0.0.1:8080/hook?key=TOKEN", true, "http://127.0.0.1:8080/****"},
        {"http://localhost/hook/TOKEN", true, "http://localhost/****"},
        {"http://[::1]/TOKEN", true, "http://::1/****"},
        {"http://discord.com/api/webhooks/1/TOKEN", false, "http://discord.com/****"},
        {"http://127.0.0.1.evil.example/TOKEN", false, "http://127.0.0.1.evil.example/****"},
        {"ftp://127.0.0.1/TOKEN", false, "ftp://127.0.0.1/****"},
        {"https://user:TOKEN@example.org/x", true, "https://example.org/****"},
        {"not a url TOKEN", false, "****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QString problem = urlProblem(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(problem.isEmpty(), c.allowed) << problem.toStdString();
        EXPECT_FALSE(problem.contains("TOKEN"));
        EXPECT_EQ(maskedUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.masked));
    }
    EXPECT_EQ(splitUrls(" https://a/1,https://b/2 ;\thttps://c/3 "),
              QStringList({"https://a/1", "https://b/2", "https://c/3"}));
}

class PosterTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(receiver.start(&error)) << error.toStdString();
        policy.timeoutMs = 2000; // a TLS handshake on a loaded machine takes its time
        policy.backoffMs = 50;
        policy.extraCertificates = {receiver.certificate()};
    }
    HookReceiver receiver{GetParam()};
    PostPolicy policy;
};

TEST_P(PosterTest, EachAnswerEndsAsItShould) {
    struct Case {
        const char* path;
        bool delivered;
        int attempts;
        int status;
        const char* problem;
    } cases[] = {
        {"/ok", true, 1, 204, ""},
        {"/rate", true, 2, 204, ""},
        {"/rate-long", false, 1, 429, "asks to wait 3600 s"},
        {"/fail", false, 3, 500, "answered 500"},
        {"/gone", false, 1, 404, "Unknown Webhook"},
        {"/loop", false, 1, 302, "more than 5 redirects"},
        {"/to-http", false, 1, 302, "not an https address"},
        {"/huge", false, 1, 200, "larger than"},
        {"/silent", false, 3, 0, "no answer within 2 s"},
    };
    Poster poster(policy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QElapsedTimer clock;
        clock.start();
        const PostResult r =
            postAndWait(poster, {receiver.url(c.path)}, R"({"content":"x"})").value(0);
        EXPECT_EQ(r.delivered, c.delivered) << r.problem.toStdString();
        EXPECT_EQ(r.attempts, c.attempts);
        EXPECT_EQ(r.httpStatus, c.status);
        EXPECT_TRUE(r.problem.contains(QLatin1String(c.problem))) << r.problem.toStdString();
        // The token is the hook's password: never shown, not even in the server's own words.
        EXPECT_FALSE(r.problem.contains("SECRET-TOKEN")) << r.problem.toStdString();
        // Bounded: three attempts of at most the time-out, plus short waits between.
        EXPECT_LT(clock.elapsed(), 3 * policy.timeoutMs + 2000);
        if (QByteArray(c.path) == "/rate") { // "Retry-After: 0.3" was waited for
            EXPECT_GE(clock.elapsed(), 300);
        }
    }
    EXPECT_TRUE(poster.idle());
    for (const HookReceiver::Request& r : receiver.requests())
        EXPECT_EQ(r.contentType, "application/json");
}

TEST_P(PosterTest, OneRequestAtATimePerUrlInOrder) {
    Poster poster(policy);
    QList<PostResult> results;
    for (int i = 0; i < 4; ++i)
        poster.post(receiver.url("/slow"), QByteArray::number(i),
                    [&](const PostResult& r) { results << r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 4; }, 10000));
    EXPECT_EQ(receiver.mostAtOnce(), 1);
    QByteArrayList order;
    for (const auto& r : receiver.requests())
        order << r.body;
    EXPECT_EQ(order, QByteArrayList({"0", "1", "2", "3"}));
}

TEST_P(PosterTest, DiscordReceiverTakesTheGameAndTheAlert) {
    GameNotice game;
    game.id = 42;
    game.playedAt = "2026-12-09 11:30:00";
    game.map = QByteArray(300, 'M');
    game.rules = "Team Survival";
    game.elapsedTime = "12:30";
    game.result = "blue won";
    game.players = 8;
    game.link = "https://stats.example.org/live.html";
    game.top = {{"@everyone", 9, 1, 140}, {"**Bold** \xe9", 5, 2, 80}, {"<@123>", 1, 5, 10}};
    Poster poster(policy);
    const QByteArray gameMessage = discordGameMessage(game);
    const QByteArray alert = alertMessage(Format::Discord, {"uploads", true, "Alert: down"});
    for (const QByteArray& body : {gameMessage, alert})
        EXPECT_TRUE(postAndWait(poster, {receiver.url("/ok")}, body).value(0).delivered);
    ASSERT_EQ(receiver.requests().size(), 2);
    for (const HookReceiver::Request& r : receiver.requests())
        EXPECT_EQ(HookReceiver::discordProblem(r.body), QString()) << r.body.toStdString();

    const QJsonObject m = QJsonDocument::fromJson(receiver.requests()[0].body).object();
    EXPECT_TRUE(m["content"].toString().contains("Game 42 recorded"));
    const QJsonObject embed = m["embeds"].toArray()[0].toObject();
    EXPECT_EQ(embed["url"].toString(), game.link);
    const QJsonArray fields = embed["fields"].toArray();
    ASSERT_EQ(fields.size(), 3);
    // Shown as typed: Markdown and mention syntax escaped, the name decoded from code page 1252.
    EXPECT_EQ(fields[1].toObject()["name"].toString(), QString::fromUtf8("2. \\*\\*Bold\\*\\* é"));
    EXPECT_EQ(fields[2].toObject()["name"].toString(), QStringLiteral("3. \\<@123\\>"));
    EXPECT_EQ(fields[0].toObject()["value"].toString(), "140 skill points, 9 kills, 1 deaths");
}

TEST_P(PosterTest, UntrustedCertificateOrRefusedUrlIsSaidNotSent) {
    if (!GetParam())
        GTEST_SKIP() << "plain http has no certificate";
    PostPolicy untrusting = policy;
    untrusting.extraCertificates.clear();
    untrusting.attempts = 1;
    Poster poster(untrusting);
    const QList<PostResult> r =
        postAndWait(poster, {receiver.url("/ok"), "http://hooks.example.org/SECRET-TOKEN"}, "{}");
    EXPECT_FALSE(r[0].delivered);
    EXPECT_FALSE(r[0].problem.contains("SECRET-TOKEN"));
    EXPECT_FALSE(r[1].delivered);
    EXPECT_EQ(r[1].attempts, 0);
    EXPECT_TRUE(r[1].problem.contains("http://hooks.example.org/****"))
        << r[1].problem.toStdString();
    EXPECT_TRUE(receiver.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(HttpsAndLoopbackHttp, PosterTest, ::testing::Values(true, false));

TEST(WebhookMessages, JsonAlertAndFormats) {
    const QJsonObject a =
        QJsonDocument::fromJson(alertMessage(Format::Json, {"history", false, "Back to normal"}))
            .object();
    EXPECT_EQ(a["alert"].toString(), "history");
    EXPECT_EQ(a["state"].toString(), "cleared");
    EXPECT_EQ(formatNamed("JSON"), Format::Json);
    EXPECT_EQ(formatNamed(""), Format::Discord);
    EXPECT_EQ(formatNamed("slack"), std::nullopt);
}

} // namespace
} // namespace vantor::webhook
