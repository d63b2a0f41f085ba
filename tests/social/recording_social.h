/*
 * Stands in for the engine's social service from its construction to its destruction. A report is
 * appended to a public list, then its callback is posted to the current engine, so an engine must
 * exist when one comes in.
 */
#pragma once
// A social service that records what the game reports and answers as told, on the main thread
// at the next frame like the real one.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/services/social_service.h"

struct RecordingSocial : engine::SocialService {
    bool signedIn = true;
    bool accepts = true;
    std::vector<std::pair<int64_t, std::string>> scores;
    std::vector<std::pair<std::string, double>> achievements;

    RecordingSocial() { engine::useSocialService(this); }
    // Installs null, not the service that was there before, so two of these must not overlap.
    ~RecordingSocial() override { engine::useSocialService(nullptr); }

    bool isSignedIn() const override { return signedIn; }
    void reportScore(int64_t score, const std::string& id,
                     std::function<void(bool)> done) override {
        // Recorded even when signedIn is false, so an empty list proves that the game made no
        // call.
        scores.emplace_back(score, id);
        answer(std::move(done));
    }
    void reportAchievement(const std::string& id, double progress,
                           std::function<void(bool)> done) override {
        achievements.emplace_back(id, progress);
        answer(std::move(done));
    }
    void showLeaderboard() override {}
    void showAchievements() override {}
    engine::SocialView openView() const override { return engine::SocialView::None; }

    std::vector<std::string> achievementIds() const {
        std::vector<std::string> ids;
        for (const auto& a : achievements) {
            ids.push_back(a.first);
        }
        return ids;
    }

private:
    void answer(std::function<void(bool)> done) {
        // Copies accepts now: changing it later does not alter an answer already queued.
        engine::Engine::current().post([done = std::move(done), ok = accepts] { done(ok); });
    }
};
