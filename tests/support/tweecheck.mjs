// Reads a Twee file with extwee and writes it back as extwee writes Twee.
// node tweecheck.mjs EXTWEE_INDEX_JS STORY.twee
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

// extwee's notes (such as a new IFID for one that is not a version-4 UUID) go to stderr.
console.log = console.info = console.warn = console.debug = console.error;

const [extweePath, storyPath] = process.argv.slice(2);
const { parseTwee } = await import(pathToFileURL(extweePath).href);
const story = parseTwee(readFileSync(storyPath, 'utf8'));
process.stdout.write(story.toTwee());
