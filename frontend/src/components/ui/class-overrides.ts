// Whether a class list may hold a Tailwind class that a later one overrides. Merging a list
// builds the merge library's whole class map on first use, which costs more than rendering the
// first screen, while nearly every list is written without overrides. This check is quick and
// errs on the safe side: it answers true for every override the merger would resolve (a later
// class that sets all the properties an earlier one sets, under the same variants) and for
// whatever it cannot read.

const kKeywordSlots: Record<string, string[]> = {};
const keywords = (words: string, slots: string[]) => {
  for (const word of words.split(" ")) kKeywordSlots[word] = slots;
};
keywords(
  "block inline-block inline flex inline-flex table inline-table table-caption table-cell table-column " +
    "table-column-group table-footer-group table-header-group table-row-group table-row flow-root grid " +
    "inline-grid contents list-item hidden",
  ["display"],
);
keywords("static fixed absolute relative sticky", ["position"]);
keywords("visible invisible collapse", ["visibility"]);
keywords("truncate text-ellipsis text-clip", ["text-overflow"]);
keywords("underline overline line-through no-underline", ["text-decoration-line"]);
keywords("uppercase lowercase capitalize normal-case", ["text-transform"]);
keywords("italic not-italic", ["font-style"]);
keywords("sr-only not-sr-only", ["sr"]);
keywords("antialiased subpixel-antialiased", ["font-smoothing"]);
keywords("isolate isolation-auto", ["isolation"]);
keywords("border-solid border-dashed border-dotted border-double border-hidden border-none", ["border-style"]);
keywords("border-collapse border-separate", ["border-collapse"]);

// The sides a spacing, inset or border class sets, by the letters after its root.
const kSides: Record<string, string[]> = {
  "": ["t", "r", "b", "l", "s", "e", "bs", "be"],
  x: ["r", "l", "s", "e"],
  y: ["t", "b", "bs", "be"],
  t: ["t"],
  r: ["r"],
  b: ["b"],
  l: ["l"],
  s: ["s"],
  e: ["e"],
  bs: ["bs"],
  be: ["be"],
};
const kInsetSides: Record<string, string[]> = { top: ["t"], right: ["r"], bottom: ["b"], left: ["l"], start: ["s"], end: ["e"] };

const kFontSizes = new Set(["xs", "sm", "base", "lg", "xl", "2xl", "3xl", "4xl", "5xl", "6xl", "7xl", "8xl", "9xl"]);
const kTextAligns = new Set(["left", "center", "right", "justify", "start", "end"]);
const kTextWraps = new Set(["wrap", "nowrap", "balance", "pretty"]);
const kFontWeights = new Set(["thin", "extralight", "light", "normal", "medium", "semibold", "bold", "extrabold", "black"]);
const kFlexDirections = new Set(["row", "row-reverse", "col", "col-reverse"]);
const kFlexWraps = new Set(["wrap", "wrap-reverse", "nowrap"]);

/** An arbitrary value that is plainly a length ("[3px]"). */
const isLength = (value: string) => /^\d+(\.\d+)?$/.test(value) || /^\[\d+(\.\d+)?(px|rem|em)?\]$/.test(value);
/** An arbitrary value whose kind only its content tells ("[#123]", "(--x)"). */
const isArbitrary = (value: string) => value.startsWith("[") || value.startsWith("(");

const sides = (family: string, key: string) => kSides[key]?.map((side) => `${family}.${side}`);

/** The properties one class (without variants) sets, or null when this check cannot tell. */
function slotsOf(utility: string): string[] | null {
  const keyword = kKeywordSlots[utility];
  if (keyword) return keyword;
  if (utility.startsWith("[")) return null;
  const dash = utility.indexOf("-");
  const root = dash < 0 ? utility : utility.slice(0, dash);
  const rest = dash < 0 ? "" : utility.slice(dash + 1);
  const value = rest.split("/")[0];
  const spacing = /^(p|m)(x|y|t|r|b|l|s|e|bs|be)?$/.exec(root);
  if (spacing) return sides(spacing[1], spacing[2] ?? "")!;
  if (kInsetSides[root]) return kInsetSides[root].map((side) => `inset.${side}`);
  switch (root) {
    case "inset": {
      const axis = /^(x|y)-/.exec(rest);
      if (rest.startsWith("shadow") || rest.startsWith("ring")) return [`inset-${rest.split("-")[0]}`];
      return sides("inset", axis ? axis[1] : "")!;
    }
    case "size":
      return ["w", "h"];
    case "translate":
    case "scale":
    case "skew": {
      const axis = /^(x|y|z)(-|$)/.exec(rest);
      return axis ? [`${root}.${axis[1]}`] : [`${root}.x`, `${root}.y`, `${root}.z`];
    }
    case "line":
      // A line clamp sets the display and the overflow as well.
      return rest.startsWith("clamp") ? ["line-clamp", "display", "overflow.x", "overflow.y"] : [root];
    case "min":
    case "max":
      return [`${root}-${rest.split("-")[0]}`];
    case "gap":
    case "overflow":
    case "overscroll": {
      const axis = /^(x|y)(-|$)/.exec(rest);
      return axis ? [`${root}.${axis[1]}`] : [`${root}.x`, `${root}.y`];
    }
    case "flex":
      if (kFlexDirections.has(rest)) return ["flex-direction"];
      if (kFlexWraps.has(rest)) return ["flex-wrap"];
      return ["flex", "basis", "grow", "shrink"];
    case "text":
      if (kFontSizes.has(value)) return ["font-size", "leading"];
      if (kTextAligns.has(value)) return ["text-align"];
      if (kTextWraps.has(value)) return ["text-wrap"];
      if (value.startsWith("shadow")) return ["text-shadow"];
      if (isLength(value)) return ["font-size", "leading"];
      return isArbitrary(value) ? null : ["text-color"];
    case "font":
      if (kFontWeights.has(value)) return ["font-weight"];
      return isArbitrary(value) ? null : ["font-family"];
    case "border": {
      const side = /^(x|y|t|r|b|l|s|e|bs|be)(-|$)/.exec(rest);
      const key = side ? side[1] : "";
      const after = side ? rest.slice(side[0].length) : rest;
      if (after.startsWith("spacing")) return ["border-spacing"];
      if (after === "" || isLength(after)) return sides("border-w", key)!;
      return isArbitrary(after) ? null : sides("border-color", key)!;
    }
    case "ring":
    case "outline":
      if (rest === "" || isLength(value)) return [`${root}-w`];
      if (rest.startsWith("offset")) return [`${root}-offset`];
      return isArbitrary(value) ? null : [`${root}-color`];
    default:
      // The rest are taken as one property per root, which can only find more overrides than
      // the merger would.
      return [root];
  }
}

/** Splits the variants off a class ("md:hover:bg-x" → ["hover:md", "bg-x"]), brackets kept whole. */
function splitVariants(token: string): [string, string] {
  let depth = 0;
  let last = -1;
  const variants: string[] = [];
  for (let i = 0; i < token.length; ++i) {
    const c = token[i];
    if (c === "[" || c === "(") ++depth;
    else if (c === "]" || c === ")") --depth;
    else if (c === ":" && depth === 0) {
      variants.push(token.slice(last + 1, i));
      last = i;
    }
  }
  return [variants.sort().join(":"), token.slice(last + 1)];
}

type Parsed = { variants: string; slots: string[] };

function parse(token: string): Parsed | null {
  let [variants, utility] = splitVariants(token);
  if (utility.startsWith("!") || utility.endsWith("!")) {
    variants += "!";
    utility = utility.replace(/^!|!$/g, "");
  }
  if (utility.startsWith("-")) utility = utility.slice(1);
  const slots = slotsOf(utility);
  return slots ? { variants, slots } : null;
}

/** True when a class of the list may be overridden by a later one; the list is split on spaces. */
export function mayOverride(classes: string[]): boolean {
  const parsed: Parsed[] = [];
  for (const token of classes) {
    const next = parse(token);
    if (!next) return true;
    for (const earlier of parsed) {
      if (earlier.variants === next.variants && earlier.slots.every((slot) => next.slots.includes(slot))) return true;
    }
    parsed.push(next);
  }
  return false;
}
