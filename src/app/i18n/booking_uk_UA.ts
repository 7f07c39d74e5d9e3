<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>addtaskView</name>
    <message>
        <source>addtaskView.title</source>
        <translation>Запис на вільний час</translation>
    </message>
    <message>
        <source>addtaskView.homeButton.label</source>
        <translation>Розклад</translation>
    </message>
    <message>
        <source>addtaskView.slot.caption</source>
        <translation>Вільний час</translation>
    </message>
    <message>
        <source>addtaskView.choice.caption</source>
        <translation>Кого записуємо?</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.label</source>
        <translation>Пацієнт із карткою</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.hint</source>
        <translation>Знайти в картотеці за прізвищем</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.label</source>
        <translation>Новий пацієнт</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.hint</source>
        <translation>Перший візит: ім&apos;я та телефон</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.title</source>
        <translation>Новий пацієнт</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.homeButton.label</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lname.caption</source>
        <translation>Прізвище</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fname.caption</source>
        <translation>Ім&apos;я</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.sname.caption</source>
        <translation>По батькові</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.nextButton.label</source>
        <translation>Далі</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lnameValidator.error</source>
        <translation>Вкажіть прізвище</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fnameValidator.error</source>
        <translation>Вкажіть ім&apos;я</translation>
    </message>
    <message>
        <source>createRegularTaskView.title</source>
        <translation>Запис пацієнта</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.caption</source>
        <translation>Пацієнт</translation>
    </message>
    <message>
        <source>createRegularTaskView.patientsComboBox.prompt</source>
        <translation>Почніть вводити прізвище</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.add</source>
        <translation>Записати</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.retry</source>
        <translation>Спробувати ще раз</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.title</source>
        <translation>Запис нового пацієнта</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.patient.caption</source>
        <translation>Новий пацієнт</translation>
    </message>
    <message>
        <source>bookingForm.homeButton.label</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>bookingForm.room.caption</source>
        <translation>Кабінет</translation>
    </message>
    <message>
        <source>bookingForm.room.prompt</source>
        <translation>Виберіть кабінет</translation>
    </message>
    <message>
        <source>bookingForm.time.caption</source>
        <translation>Час</translation>
    </message>
    <message>
        <source>bookingForm.start.caption</source>
        <translation>Початок</translation>
    </message>
    <message>
        <source>bookingForm.end.caption</source>
        <translation>Кінець</translation>
    </message>
    <message>
        <source>bookingForm.comment.caption</source>
        <translation>Коментар</translation>
    </message>
    <message>
        <source>bookingForm.workdescription.caption</source>
        <translation>Опис роботи</translation>
    </message>
    <message>
        <source>bookingForm.notice.noWorkplace</source>
        <translation>У вибраному кабінеті немає робочого місця. Виберіть інший кабінет.</translation>
    </message>
    <message>
        <source>bookingForm.notice.noPreparedTask</source>
        <translation>Дані нового пацієнта вже не збережені. Поверніться назад і введіть їх знову.</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.toSchedule</source>
        <translation>До розкладу</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.check</source>
        <translation>Перевірити розклад</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.booked</source>
        <translation>Відповідь загубилася, але прийом є в розкладі: його записано.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.notBooked</source>
        <translation>Відповідь загубилася, а прийому в розкладі немає: записати можна ще раз.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.unknown</source>
        <translation>Відповідь загубилася, і розклад не вдалося перевірити. Перевірте його, перш ніж записувати ще раз.</translation>
    </message>
    <message>
        <source>bookingForm.workplace.caption</source>
        <translation>Робоче місце</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.caption</source>
        <translation>Тривалість</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.unit</source>
        <translation>хв</translation>
    </message>
    <message>
        <source>bookingForm.room.missing</source>
        <translation>Оберіть кабінет, у якому буде прийом</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.tooShort</source>
        <translation>Введіть щонайменше три літери</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.nothingFound</source>
        <translation>Нічого не знайдено</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.missing</source>
        <translation>Оберіть пацієнта зі списку знайдених</translation>
    </message>
    <message>
        <source>createRegularTaskView.newPatientOffer.label</source>
        <translation>Записати як нового пацієнта:</translation>
    </message>
</context>
</TS>
