import { Injectable } from '@angular/core';
import { startOfDay } from '../core/local-dates';
import { LogEntry } from './detection-log';

export interface DayBreakdown {
  dayName: string;
  shortName: string;
  /** That day at local midnight. */
  date: Date;
  count: number;
  isHighest: boolean;
}

export interface WeeklyDigest {
  totalIncidents: number;
  percentageChange: number;
  dailyBreakdown: DayBreakdown[];
  /** Hour of the day (0-23) to count; hours without detections are absent. */
  hourlyBreakdown: Map<number, number>;
  microAchievements: string[];
  weekStart: Date;
  weekEnd: Date;
}

const DAY_NAMES = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];
const FALLBACK_ACHIEVEMENT = '🎯 Keep tracking - insights coming soon!';
const MAX_ACHIEVEMENTS = 2;

const isEvening = (hour: number): boolean => hour >= 18 && hour <= 23;
const isMorning = (hour: number): boolean => hour >= 6 && hour <= 12;

/** Condenses one calendar week (Monday to Sunday, local time) of detections. */
@Injectable({ providedIn: 'root' })
export class WeeklyDigestService {
  /** Monday 00:00:00.000 to Sunday 23:59:59.999 of the week `offset` weeks from this one. */
  getWeekRangeWithOffset(offset: number, now = new Date()): { start: Date; end: Date } {
    const weekday = now.getDay() === 0 ? 7 : now.getDay();
    const start = startOfDay(now, 1 - weekday + 7 * offset);
    const end = new Date(start.getFullYear(), start.getMonth(), start.getDate() + 6, 23, 59, 59, 999);
    return { start, end };
  }

  generateWeeklyDigestForWeek(entries: readonly LogEntry[], offset = 0, now = new Date()): WeeklyDigest {
    const { start, end } = this.getWeekRangeWithOffset(offset, now);
    const previous = this.getWeekRangeWithOffset(offset - 1, now);
    const week = entries.filter((e) => e.timestamp >= start && e.timestamp <= end);
    const previousWeek = entries.filter((e) => e.timestamp >= previous.start && e.timestamp <= previous.end);
    const percentageChange = this.calculatePercentageChange(week.length, previousWeek.length);
    const dailyBreakdown = this.getDailyBreakdown(week, start);
    return {
      totalIncidents: week.length,
      percentageChange,
      dailyBreakdown,
      hourlyBreakdown: this.getHourlyBreakdown(week),
      microAchievements: this.generateMicroAchievements(week, percentageChange, dailyBreakdown, previousWeek),
      weekStart: start,
      weekEnd: end,
    };
  }

  /** Whole percent, halves rounded up; 100 when there was nothing before and something now. */
  calculatePercentageChange(current: number, previous: number): number {
    if (previous === 0) return current > 0 ? 100 : 0;
    return Math.round(((current - previous) / previous) * 100);
  }

  getDailyBreakdown(week: readonly LogEntry[], weekStart: Date): DayBreakdown[] {
    const counts = new Array<number>(7).fill(0);
    for (const entry of week) counts[(entry.timestamp.getDay() + 6) % 7]++;
    const highest = Math.max(...counts);
    return DAY_NAMES.map((dayName, i) => ({
      dayName,
      shortName: dayName.slice(0, 3),
      date: startOfDay(weekStart, i),
      count: counts[i],
      isHighest: highest > 0 && counts[i] === highest,
    }));
  }

  getHourlyBreakdown(week: readonly LogEntry[]): Map<number, number> {
    const hours = new Map<number, number>();
    for (const entry of week) {
      const hour = entry.timestamp.getHours();
      hours.set(hour, (hours.get(hour) ?? 0) + 1);
    }
    return hours;
  }

  generateMicroAchievements(
    week: readonly LogEntry[],
    percentageChange: number,
    dailyBreakdown: readonly DayBreakdown[],
    previousWeek: readonly LogEntry[],
  ): string[] {
    const achievements: string[] = [];
    if (percentageChange < -10) achievements.push(`👏 You reduced incidents by ${Math.abs(percentageChange)}%!`);
    if (dailyBreakdown.filter((d) => d.count >= 1 && d.count <= 4).length >= 3) {
      achievements.push('🔥 3+ days with under 5 incidents!');
    }
    if (improved(week, previousWeek, isEvening)) achievements.push('💪 Evening habits improving!');
    if (improved(week, previousWeek, isMorning)) achievements.push('🧊 Morning control is stronger!');
    return achievements.length ? achievements.slice(0, MAX_ACHIEVEMENTS) : [FALLBACK_ACHIEVEMENT];
  }
}

/** Fewer than 0.8 times last week's detections in those hours, when last week had any. */
function improved(week: readonly LogEntry[], previousWeek: readonly LogEntry[], inHours: (h: number) => boolean) {
  const before = previousWeek.filter((e) => inHours(e.timestamp.getHours())).length;
  const now = week.filter((e) => inHours(e.timestamp.getHours())).length;
  return before > 0 && now < 0.8 * before;
}
