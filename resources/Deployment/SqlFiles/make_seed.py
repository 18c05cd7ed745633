#!/usr/bin/env python3
"""Builds seedDemographics.sqlite, the built-in bank of demographic questions.

Run from this folder: python3 make_seed.py  (rewrites the file beside it).
"""
import os
import sqlite3

YN = ("Yes", "No")

# (title, description, captions A to E); unused captions are empty.
QUESTIONS = [
    ("Age", "What is your age?", ("14-18", "19-24", "25-40", "41-60", "61+")),
    ("Area", "What best describes the type of area you live in?", ("Rural", "Urban", "Suburban")),
    ("Birthplace", "Where were you born?", ("This state", "Another state", "Another country")),
    ("Blindness", "Are you legally blind?", YN),
    ("Born in United States", "Were you born in the United States?", YN),
    ("Campus Safety", "How safe do you feel on campus?", ("Very safe", "Safe", "Somewhat unsafe", "Unsafe")),
    ("Cancer", "Have you ever been diagnosed with cancer?", YN),
    ("Charitable Donations", "How often do you donate to charity?", ("Never", "Once a year", "Several times a year", "Monthly")),
    ("Charities", "Do you volunteer for a charity?", YN),
    ("Children", "How many children under the age of 16 live in your household?", ("None", "1", "2", "3", "4 or more")),
    ("Citizenship", "Are you a citizen of the country you live in?", YN),
    ("Civic Involvement", "Did you vote in the last election?", YN),
    ("Colorblind", "Are you colorblind?", YN),
    ("Commute", "How do you usually get to class?", ("Walk", "Bicycle", "Car", "Bus or train", "Other")),
    ("Commute Time", "How long does it take you to get to the classroom from work or home?", ("Less than 10 minutes", "11-20 minutes", "21-40 minutes", "41-60 minutes", "Over an hour")),
    ("Computers", "How many computers are in your household?", ("None", "1", "2", "3 or more")),
    ("Course Accessibility", "Is this course easy for you to attend?", ("Very easy", "Easy", "Difficult", "Very difficult")),
    ("Course Satisfaction", "How satisfied are you with this course so far?", ("Very satisfied", "Satisfied", "Neutral", "Unsatisfied", "Very unsatisfied")),
    ("Credits", "How many credits are you taking this term?", ("Fewer than 6", "6-11", "12-15", "16-18", "More than 18")),
    ("Deaf", "Are you deaf or hard of hearing?", YN),
    ("Dental Insurance", "Do you have dental insurance?", YN),
    ("Depression", "Have you ever been treated for depression?", YN),
    ("Diabetes", "Have you been diagnosed with diabetes?", YN),
    ("Disability", "Do you have a disability?", YN),
    ("Disability Type", "Which best describes your disability?", ("Physical", "Sensory", "Learning", "Other", "None")),
    ("Domestic Violence", "Have you ever witnessed domestic violence?", YN),
    ("Education", "What is the highest level of education you have completed?", ("High school", "Some college", "Associate degree", "Bachelor's degree", "Graduate degree")),
    ("Eldest Child", "Are you the eldest child in your family?", YN),
    ("Email Access", "Where do you usually read your email?", ("Phone", "Home computer", "Campus computer", "Work computer", "Rarely")),
    ("Employer Type", "Who is your main employer?", ("Private company", "Government", "Non-profit", "Self-employed", "Not employed")),
    ("Employment Status", "What is your employment status?", ("Full-time", "Part-time", "Unemployed", "Not looking for work")),
    ("English Primary", "Is English your primary language?", YN),
    ("English Skills", "How would you rate your English skills?", ("Excellent", "Good", "Fair", "Poor")),
    ("Exercise", "How many days a week do you exercise?", ("None", "1-2", "3-4", "5-6", "Every day")),
    ("Extracurricular", "Do you take part in extracurricular activities?", YN),
    ("Father Born in United States", "Was your father born in the United States?", YN),
    ("Felony", "Have you ever been convicted of a felony?", YN),
    ("Financial Aid", "Do you receive financial aid?", YN),
    ("Full-time Student", "Are you a full-time student?", YN),
    ("Gender", "What is your gender?", ("Male", "Female", "Transgender")),
    ("Handedness", "Which hand do you write with?", ("Right", "Left", "Both")),
    ("Handicap Accessible", "Is your home handicap accessible?", YN),
    ("Health Insurance", "Do you have health insurance?", YN),
    ("Income", "What is your yearly household income?", ("Under 20,000", "20,000-39,999", "40,000-69,999", "70,000-99,999", "100,000 or more")),
    ("Internet Access", "Do you have internet access at home?", YN),
    ("Jury Duty", "Have you ever served on a jury?", YN),
    ("Language", "Which language do you speak most at home?", ("English", "Spanish", "Chinese", "French", "Other")),
    ("Literacy", "How many books did you read last year?", ("None", "1-2", "3-5", "6-10", "More than 10")),
    ("Living Arrangements", "Where do you live during the term?", ("Campus housing", "With family", "Rented room or flat", "Own home", "Other")),
    ("Major", "Which area is your major in?", ("Sciences", "Engineering", "Humanities", "Business", "Undecided")),
    ("Marital Status", "What is your marital status?", ("Single", "Married", "Divorced", "Widowed", "Other")),
    ("Medicare", "Are you covered by Medicare?", YN),
    ("Mental Illness", "Has anyone in your family been treated for a mental illness?", YN),
    ("Military", "Has anyone in your family served in the military?", YN),
    ("Military Service", "Have you served in the military?", YN),
    ("Mother Born in the United States", "Was your mother born in the United States?", YN),
    ("Multiple Sclerosis", "Do you know someone with multiple sclerosis?", YN),
    ("Neighborhood Safety", "How safe do you feel in your neighborhood?", ("Very safe", "Safe", "Somewhat unsafe", "Unsafe")),
    ("Only Child", "Are you an only child?", YN),
    ("Organized Religion", "Do you belong to an organized religion?", YN),
    ("Part-time student", "Are you a part-time student?", YN),
    ("Political Affiliation", "Which best describes your political views?", ("Liberal", "Moderate", "Conservative", "Other", "None")),
    ("Prison", "Has anyone close to you served time in prison?", YN),
    ("Race", "Which best describes your background?", ("Asian", "Black", "Hispanic", "White", "Other")),
    ("Religion", "How important is religion in your life?", ("Very important", "Somewhat important", "Not important")),
    ("Religious Services", "How often do you attend religious services?", ("Weekly", "Monthly", "A few times a year", "Never")),
    ("Retired", "Are you retired?", YN),
    ("Scholarship", "Do you have a scholarship?", YN),
    ("Siblings", "How many brothers and sisters do you have?", ("None", "1", "2", "3", "4 or more")),
    ("Social Issues", "Which social issue matters most to you?", ("Education", "Health care", "Environment", "Economy", "Other")),
    ("Social Networks", "How many hours a day do you spend on social networks?", ("None", "Less than 1", "1-2", "3-4", "More than 4")),
    ("Social Security", "Do you receive social security benefits?", YN),
    ("Social Security Number", "Do you have a social security number?", YN),
    ("Spanish Primary", "Is Spanish your primary language?", YN),
    ("Veteran Status", "Are you a veteran?", YN),
    ("Violent Crime", "Have you ever been the victim of a violent crime?", YN),
    ("Vision", "Do you wear glasses or contact lenses?", YN),
    ("Walking Aids", "Do you use a walking aid?", YN),
    ("Wheelchair", "Do you use a wheelchair?", YN),
    ("Work Visa", "Are you in the country on a work visa?", YN),
    ("Year in School", "What year in school are you?", ("Freshman", "Sophomore", "Junior", "Senior", "Graduate Student")),
    ("Youngest Child", "Are you the youngest child in your family?", YN),
]


def main():
    assert len(QUESTIONS) == 82
    assert [q[0] for q in QUESTIONS] == sorted(q[0] for q in QUESTIONS)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seedDemographics.sqlite")
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size = 1024")
    db.execute("PRAGMA encoding = 'UTF-8'")
    db.execute(
        "CREATE TABLE seedQuestions (RowId integer primary key, title varchar(30), description varchar(300), "
        "caption_a varchar(80), caption_b varchar(80), caption_c varchar(80), caption_d varchar(80), "
        "caption_e varchar(80), DELETE_FLAG VARCHAR(10) DEFAULT 'FALSE')")
    db.execute(
        "CREATE TABLE demographicsSettings (ROWID INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE, NAME TEXT UNIQUE, "
        "Value TEXT)")
    for row_id, (title, description, captions) in enumerate(QUESTIONS, start=1):
        assert len(title) <= 32 and len(description) <= 68 and all(len(c) <= 30 for c in captions)
        captions = tuple(captions) + ("",) * (5 - len(captions))
        db.execute("INSERT INTO seedQuestions VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'FALSE')",
                   (row_id, title, description) + captions)
    db.commit()
    db.execute("VACUUM")
    db.close()


if __name__ == "__main__":
    main()
