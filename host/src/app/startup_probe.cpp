#include "app/startup_probe.hpp"

#include <unistd.h>

#include <asio/buffer.hpp>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

namespace lumora::app {

namespace {

constexpr const char* kHandlerName = "startupProbe";

// Marks, in wall-clock milliseconds (performance.timeOrigin + performance.now()):
//   chrome  the title bar and the sidebar, both with their text;
//   frame   those and the home screen's header;
//   usable  a product card with a title and a price on the home screen.
// Each is the first layout of its elements, right before they are painted (see
// afterFirstLayout); "<name>InDom" is when they entered the document. Beside
// them the report carries the page's own timings (paint, navigation,
// resources, marks) for a timeline. Only a mutation observer watches the page
// until then, so the probe adds no frames and no layout of its own.
constexpr const char* kProbeScript = R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.startupProbe;
  if (!channel || window.top !== window) return;
  var origin = performance.timeOrigin;
  function now() { return origin + performance.now(); }
  // Each test answers the element whose first layout counts, or null.
  function shown(selector) {
    var element = document.querySelector(selector);
    return element && element.textContent.trim() !== "" ? element : null;
  }
  function last(selectors) {
    return function () {
      var found = null;
      for (var i = 0; i < selectors.length; i++) {
        found = shown(selectors[i]);
        if (!found) return null;
      }
      return found;
    };
  }
  function cardWithPrice() {
    var titles = document.querySelectorAll('[data-screen="home"] [data-card-title]');
    for (var i = 0; i < titles.length; i++) {
      var card = titles[i].parentElement;
      if (titles[i].textContent.trim() !== "" && card && /\d/.test(card.textContent)) return card;
    }
    return null;
  }
  var CHROME = ["header[data-window-drag-region]", "[data-chrome-sidebar] nav"];
  var watched = [
    { name: "chrome", test: last(CHROME) },
    { name: "frame", test: last(CHROME.concat(['[data-screen="home"] h1'])) },
    { name: "usable", test: cardWithPrice }
  ];
  var marks = {};
  var sent = false;

  // A resize observer first reports an element right after the layout of
  // the first rendering update that includes it, just before that update
  // paints: the moment the paint timing entries stand for too.
  function afterFirstLayout(name, element) {
    var observer = new ResizeObserver(function () {
      observer.disconnect();
      marks[name] = now();
      report();
    });
    observer.observe(element);
  }
  function absolute(t) { return t > 0 ? origin + t : null; }
  // The paint that shows the marks may be the first contentful one, whose entry comes after it;
  // the report waits for that entry so that the timeline always has it.
  var paintTiming = (PerformanceObserver.supportedEntryTypes || []).indexOf("paint") !== -1;
  function report() {
    if (sent || marks.frame === undefined || marks.usable === undefined) return;
    if (paintTiming && marks.fcp === undefined) return;
    sent = true;
    var nav = performance.getEntriesByType("navigation")[0];
    channel.postMessage(JSON.stringify({
      marks: marks,
      width: window.innerWidth,
      height: window.innerHeight,
      navigation: nav ? {
        start: absolute(nav.fetchStart), responseEnd: absolute(nav.responseEnd),
        domInteractive: absolute(nav.domInteractive),
        domContentLoaded: absolute(nav.domContentLoadedEventEnd), load: absolute(nav.loadEventEnd)
      } : null,
      resources: performance.getEntriesByType("resource").map(function (r) {
        return { name: r.name, start: absolute(r.startTime), end: absolute(r.responseEnd) };
      }),
      pageMarks: performance.getEntriesByType("mark").map(function (m) {
        return { name: m.name, at: absolute(m.startTime) };
      })
    }));
  }
  function check() {
    if (marks.commit === undefined) {
      var root = document.getElementById("root");
      if (root && root.firstElementChild) marks.commit = now();
    }
    watched = watched.filter(function (w) {
      var element = w.test();
      if (!element) return true;
      marks[w.name + "InDom"] = now();
      afterFirstLayout(w.name, element);
      return false;
    });
    if (watched.length === 0) observer.disconnect();
  }
  var observer = new MutationObserver(check);
  observer.observe(document, { childList: true, subtree: true, characterData: true });
  try {
    new PerformanceObserver(function (list) {
      list.getEntries().forEach(function (e) {
        if (e.name === "first-contentful-paint") marks.fcp = origin + e.startTime;
      });
      report();
    }).observe({ type: "paint", buffered: true });
  } catch (e) {
    paintTiming = false;
  }
})();)JS";

}  // namespace

StartupProbe::StartupProbe(shell::Shell& shell) : shell_(shell), input_(io_) {
    shell_.add_init_script(kProbeScript);
    shell_.on_message(kHandlerName,
                      [this](const shell::PageMessage& message, const shell::AnswerPage& answer) {
                          on_report(message);
                          answer("true");
                      });
    // A descriptor of its own: closing it at the end leaves the process's stdin alone.
    input_.assign(::dup(STDIN_FILENO));
    quit_when_input_closes();
    waiter_ = std::thread([this] { io_.run(); });
}

StartupProbe::~StartupProbe() {
    io_.stop();
    waiter_.join();
}

void StartupProbe::on_report(const shell::PageMessage& message) {
    if (!message.text || reported_) return;
    reported_ = true;
    // Parsed and written again: the benchmark reads exactly one line, whatever the page sent.
    const auto report = nlohmann::json::parse(*message.text, nullptr, /*allow_exceptions=*/false);
    std::cout << (report.is_object() ? report.dump() : R"({"error":"unreadable report"})")
              << std::endl;
}

void StartupProbe::quit_when_input_closes() {
    input_.async_read_some(asio::buffer(buffer_),
                           [this](const std::error_code& error, std::size_t) {
                               if (error == asio::error::operation_aborted) return;
                               if (error) {
                                   shell_.post_to_ui([&shell = shell_] { shell.quit(); });
                                   return;
                               }
                               quit_when_input_closes();
                           });
}

}  // namespace lumora::app
