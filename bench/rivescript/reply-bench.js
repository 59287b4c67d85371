// Times RiveScript replies on rules equivalent to bench/interpreter's generated brain, for the
// same lines. Prints one line per case: "<path> <brain bytes> <ns per reply>".
// Usage: node reply-bench.js [sizes in bytes...]   (default: 16384 262144 1048576)
'use strict';

const RiveScript = require('rivescript');

// A topic's number as bench/interpreter writes it: six digits wide, so that no topic is a part
// of another's line.
function topicNumber(k) {
  return String(k).padStart(6, '0');
}

// The pairs of blocks that bench/interpreter's GeneratedBrain(size) holds: it adds one exact
// and one partial block at a time while the text stays under size.
function blockPairs(size) {
  let length = 'n>> Bench\nv>> 5.1\n\n'.length;
  const tail = ('e>>\nr>> Tell me more about that.\nr>> Go on, please.\n<<<\n\n' +
                'e?>\nr>> I cannot say.\nr>> Ask me something else.\n<<<\n').length;
  let pairs = 0;
  for (; length + tail < size; ++pairs) {
    const n = String(pairs);
    length += ('s>> what is the meaning of sentence ' + n + '\n' +
               'r>> Sentence ' + n + ' means just what it says, nothing more.\n' +
               'r>> Ask me about sentence ' + n + ' some other time.\n<<<\n\n' +
               'p>> topic ' + topicNumber(pairs) + '\n' +
               'r>> So you want to talk about topic ' + topicNumber(pairs) + ', @@2?\n' +
               'r>> Topic ' + topicNumber(pairs) + ' is a fine subject for a chat.\n<<<\n\n').length;
  }
  return pairs;
}

// The same rules in RiveScript: an exact trigger per sentence, a trigger with optional
// wildcards around each topic (it matches wherever the topic occurs among the words), and a
// catch-all in place of the else blocks.
function rules(pairs) {
  const lines = ['! version = 2.0', ''];
  for (let k = 0; k < pairs; ++k) {
    lines.push('+ what is the meaning of sentence ' + k,
               '- Sentence ' + k + ' means just what it says, nothing more.',
               '- Ask me about sentence ' + k + ' some other time.', '',
               '+ [*] topic ' + topicNumber(k) + ' [*]',
               '- So you want to talk about topic ' + topicNumber(k) + ', <star1>?',
               '- Topic ' + topicNumber(k) + ' is a fine subject for a chat.', '');
  }
  lines.push('+ *', '- Tell me more about that.', '- Go on, please.', '');
  return lines.join('\n');
}

// Each path's line, and a piece of every reply that the right rule gives.
function linesFor(pairs) {
  const last = String(pairs - 1);
  const half = topicNumber(Math.floor(pairs / 2));
  return [
    ['first exact', 'What is the meaning of sentence 0', /entence 0 /],
    ['last exact', 'What is the meaning of sentence ' + last, new RegExp('entence ' + last + ' ')],
    ['partial halfway', 'Could we chat about topic ' + half + ' for a while', new RegExp('opic ' + half + '[ ,]')],
    ['else', 'Nothing in the brain mentions this line at all', /^(Tell me more|Go on)/],
  ];
}

async function timeReplies(bot, line) {
  // Warm up, then run for at least half a second.
  for (let k = 0; k < 20; ++k)
    await bot.reply('user', line);
  let count = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 500000000n) {
    for (let k = 0; k < 10; ++k)
      await bot.reply('user', line);
    count += 10;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / count;
}

async function main() {
  const sizes = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [16384, 262144, 1048576];
  for (const size of sizes) {
    const pairs = blockPairs(size);
    const bot = new RiveScript();
    bot.stream(rules(pairs));
    bot.sortReplies();
    for (const [path, line, expected] of linesFor(pairs)) {
      const reply = await bot.reply('user', line);
      if (!expected.test(reply))
        throw new Error('the wrong rule answered "' + line + '": ' + reply);
      const ns = await timeReplies(bot, line);
      console.log(path + '\t' + size + '\t' + ns.toFixed(0));
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
