'use strict';
const envelope = require('../../../envelope');

module.exports = function (app) {
  return new Entry(app);
};

function Entry(app) {
  this.app = app;
  this.notes = [];
  this.held = [];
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

// Never answers on its own: the answer waits until "release" asks for it. Each held request
// is logged, so a test knows the server has it.
Entry.prototype.silent = function (msg, session, next) {
  this.held.push(next);
  console.log('peer: holding a silent request');
};

// Answers the held requests first, then this one: on the wire the late answers come before
// this answer.
Entry.prototype.release = function (msg, session, next) {
  const held = this.held.splice(0);
  for (const answer of held) {
    answer(null, envelope.seal({ __state: 200, late: true }));
  }
  next(null, envelope.seal({ __state: 200, released: held.length }));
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
