#pragma once

// Every event name of the JSON bridge between the game and its host, listed once. The game's
// code names an event only through these constants; the desktop host
// (host/java/.../DesktopServices.java), the browser host (host/web/page/host.mjs) and the
// simulator's stand-in (tools/simulator/SimulatedHost.cpp) type the names in their own
// languages, and BridgeEventsTest holds each of them against this list.

#include <string_view>

namespace QN::bridge_events {

// Who sends an event and how it is answered.
enum class Way {
    AskHost,      // the game asks, the host answers at once with a text (invokeNativeSync)
    RequestHost,  // the game sends, the host may answer later with data (invokeNativeAsync)
    TellGame,     // the host sends, the game listens (addAsyncListener)
};

// The hosts that answer a game's event (TellGame: that send it). The simulator stands in only
// for what a run needs; an event no host of a build answers gets the bridge's failure answer.
enum Hosts : unsigned {
    kDesktop = 1u,
    kBrowser = 2u,
    kSimulator = 4u,
    kPlayerHosts = kDesktop | kBrowser,
};

inline constexpr char kGameVersion[] = "gameVersion";
inline constexpr char kHostWords[] = "hostWords";
inline constexpr char kComponentSync[] = "componentSync";
inline constexpr char kBackClick[] = "backClick";
inline constexpr char kMoreGames[] = "moreGames";
inline constexpr char kPayChannelName[] = "payChannelName";
inline constexpr char kPayPay[] = "payPay";
inline constexpr char kPayPending[] = "payPending";
inline constexpr char kPayAcknowledge[] = "payAcknowledge";
inline constexpr char kShowAds[] = "showAds";
inline constexpr char kShowVideoAds[] = "showVideoAds";
inline constexpr char kGetCode[] = "getCode";
inline constexpr char kAutoUpdate[] = "autoUpdate";
inline constexpr char kCheckRewards[] = "checkRewards";
inline constexpr char kDownloadApk[] = "downloadApk";
inline constexpr char kUserCenterIsSupport[] = "userCenterIsSupport";
inline constexpr char kUserCenterIsLogin[] = "userCenterIsLogin";
inline constexpr char kUserCenterShowLogin[] = "userCenterShowLogin";
inline constexpr char kUserCenterLogout[] = "userCenterLogout";
inline constexpr char kUserCenterOnInited[] = "userCenterOnInited";
inline constexpr char kUserCenterOnLogin[] = "userCenterOnLogin";
inline constexpr char kUserCenterOnLoginCancel[] = "userCenterOnLoginCancel";
inline constexpr char kUserCenterOnLoginError[] = "userCenterOnLoginError";
inline constexpr char kUserCenterOnLogout[] = "userCenterOnLogout";
inline constexpr char kUserCenterOnLogoutError[] = "userCenterOnLogoutError";

struct Event {
    std::string_view name;
    Way way;
    unsigned hosts;  // Hosts
    std::string_view meaning;
};

inline constexpr Event kEvents[] = {
    {kGameVersion, Way::AskHost, kPlayerHosts, "the host's game version text"},
    {kHostWords, Way::RequestHost, kPlayerHosts,
     "the words of the host's own dialogs in the game's language"},
    {kComponentSync, Way::RequestHost, kPlayerHosts,
     "the native components are ready (the user centre answers with userCenterOnInited)"},
    {kBackClick, Way::RequestHost, kPlayerHosts, "the back key: the host asks whether to quit"},
    {kMoreGames, Way::RequestHost, kPlayerHosts, "the settings' more-games button"},
    {kPayChannelName, Way::AskHost, kPlayerHosts, "the store's payment channel name"},
    {kPayPay, Way::RequestHost, kPlayerHosts | kSimulator,
     "a purchase; answered with the store's verdict and trade id"},
    {kPayPending, Way::RequestHost, kPlayerHosts,
     "the purchases the store approved and still keeps"},
    {kPayAcknowledge, Way::RequestHost, kPlayerHosts,
     "a credited purchase the store may forget (its save is on the disk)"},
    {kShowAds, Way::RequestHost, kPlayerHosts, "an advert; answered when shown"},
    {kShowVideoAds, Way::RequestHost, kPlayerHosts, "a video advert; answered when watched"},
    {kGetCode, Way::RequestHost, kPlayerHosts, "the host's version code"},
    {kAutoUpdate, Way::RequestHost, kPlayerHosts, "an application update, where the host has one"},
    {kCheckRewards, Way::RequestHost, kPlayerHosts, "rewards the host holds for the player"},
    {kDownloadApk, Way::RequestHost, kPlayerHosts, "an advertised application's download"},
    {kUserCenterIsSupport, Way::AskHost, kPlayerHosts, "\"true\" when the host has an account"},
    {kUserCenterIsLogin, Way::AskHost, kPlayerHosts, "\"true\" while the player is logged in"},
    {kUserCenterShowLogin, Way::RequestHost, kPlayerHosts, "the host's login"},
    {kUserCenterLogout, Way::RequestHost, kPlayerHosts, "a logout"},
    {kUserCenterOnInited, Way::TellGame, kPlayerHosts, "the user centre is ready"},
    {kUserCenterOnLogin, Way::TellGame, kPlayerHosts, "the player logged in (\"uid\")"},
    {kUserCenterOnLoginCancel, Way::TellGame, kPlayerHosts, "the login was cancelled"},
    {kUserCenterOnLoginError, Way::TellGame, kPlayerHosts, "the login failed (\"msg\")"},
    {kUserCenterOnLogout, Way::TellGame, kPlayerHosts, "the player logged out"},
    {kUserCenterOnLogoutError, Way::TellGame, 0u,
     "a logout failed (\"msg\"); no host of ours sends it"},
};

}  // namespace QN::bridge_events
