// The host's calls into the page (web_page.h), linked into the program's script. Each
// forwards to the page object given to the module as `vurnPage` (web_page.js).
mergeInto(LibraryManager.library, {
  vurn_page_sleep__deps: ['$Asyncify'],
  vurn_page_sleep: function(ms, wakeOnKey) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['vurnPage'].sleep(ms, wakeOnKey !== 0, wakeUp);
    });
  },
  vurn_page_tone: function(start, units, hz, dueMs) {
    Module['vurnPage'].tone(start, units, hz, dueMs);
  },
  vurn_page_lock: function(on) {
    Module['vurnPage'].lock(on !== 0);
  },
  vurn_page_frame: function(dueMs) {
    Module['vurnPage'].frame(dueMs);
  },
  vurn_page_trace: function(line, length) {
    Module['vurnPage'].trace(UTF8ToString(line, length));
  },
});
