// "Just now", "5m ago", "3h ago", "Yesterday", "4d ago".
export function formatRelativeTime(date: Date | string | number, now: number = Date.now()): string {
  const then = new Date(date).getTime();
  const minutes = Math.floor((now - then) / 60000);
  if (minutes < 1) return "Just now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  return days === 1 ? "Yesterday" : `${days}d ago`;
}
