'use strict';
const envelope = require('../../../envelope');

module.exports = function (app) {
  return new Entry(app);
};

function Entry(app) {
  this.app = app;
  this.notes = [];
}

function open(msg) {
  try {
    return envelope.open(msg);
  } catch (e) {
    return null;
  }
}

// Answers what it deciphered, and the notifies seen so far.
Entry.prototype.echo = function (msg, session, next) {
  next(null, envelope.seal({ __state: 200, got: open(msg), notes: this.notes }));
};

Entry.prototype.note = function (msg, session, next) {
  this.notes.push(open(msg));
  next();
};

// Answers at once, then pushes "onTick" to this session.
Entry.prototype.push = function (msg, session, next) {
  const app = this.app;
  const inner = open(msg) || {};
  next(null, envelope.seal({ __state: 200 }));
  const send = function () {
    app.get('channelService').pushMessageByUids(
      'onTick',
      envelope.seal({ tick: inner.tick || 0 }),
      [{ uid: session.uid, sid: app.get('serverId') }],
      function () {}
    );
  };
  if (session.uid) {
    send();
  } else {
    session.bind('player-' + session.id, send);
  }
};

// Answers after "delay" milliseconds (never when there is none).
Entry.prototype.silent = function (msg, session, next) {
  const inner = open(msg) || {};
  if (inner.delay) {
    setTimeout(function () {
      next(null, envelope.seal({ __state: 200, late: true }));
    }, inner.delay);
  }
};

// A failing command, and an answer outside the envelope.
Entry.prototype.fail = function (msg, session, next) {
  next(null, envelope.seal({ __state: 500, __eInfo: 'no such goods' }));
};

Entry.prototype.plain = function (msg, session, next) {
  next(null, { __state: 200, plain: true });
};

Entry.prototype.kick = function (msg, session, next) {
  this.app.get('sessionService').kickBySessionId(session.id, 'bye', function () {});
};
